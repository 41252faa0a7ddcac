/*
 * Implements the UI-thread side of the display's serial link: properties live in a shared block
 * under a mutex, and a worker thread that owns the port reads them from there. Send operations
 * pass the linkUp() test and then go to the worker's queue. When the worker ends, workerFinished()
 * deletes it; if it does not end within a close or disconnect wait, letWorkerGo() abandons it with
 * the old shared block and gives the link a fresh one. Text is turned into single-byte code-page
 * bytes and back through the table below, and the check and time-out timers are only started or
 * stopped on this thread.
 */
#include "display/SerialLink.h"

#include "display/SerialLinkWorker.h"

#include <QEventLoop>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <array>

namespace {

// Windows-1250 bytes 0x80..0xFF as Unicode; the five unassigned bytes map to themselves, as
// Windows' own conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 128> cp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

} // namespace

QString SerialLink::defaultPort()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyUSB0");
#endif
}

SerialLinkShared::SerialLinkShared() : uiContext(new QObject) {}

// Deletes the context directly when run on its own thread, otherwise hands it to deleteLater so it
// dies on the thread it lives on.
SerialLinkShared::~SerialLinkShared()
{
    // The last holder may be a worker that ended after its link was gone.
    if (uiContext->thread() == QThread::currentThread())
        delete uiContext;
    else
        uiContext->deleteLater();
}

SerialLinkSettings SerialLinkShared::currentSettings() const
{
    QMutexLocker lock(&propsLock);
    return settings;
}

SerialLink::SerialLink(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<SerialLinkShared>())
{
    // The shared block reaches the link through this pointer; letWorkerGo() nulls it in an
    // abandoned block so a late worker finds no link.
    m_shared->link = this;
    m_shared->settings.comPort = defaultPort();
    m_checkTimer.setInterval(m_checkInterval);
    // With the default 5000 ms check interval the time-out is 5000 + 5002 / 4 = 5000 + 1250 = 6250
    // ms (integer division), a bit longer than the check period.
    m_timeoutTimer.setInterval(m_checkInterval + (m_checkInterval + 2) / 4);
    connect(&m_checkTimer, &QTimer::timeout, this, &SerialLink::checkTick);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &SerialLink::timeoutTick);
    // Fills the cached port list once at construction.
    AvailableComPorts();
}

SerialLink::~SerialLink()
{
    // Set first so that letWorkerGo(), DoDisconnected() and workerFinished() emit no user signals
    // while the object is being torn down.
    m_destroying = true;
    m_checkTimer.stop();
    m_timeoutTimer.stop();
    // Set before closing so the worker is told to stop for good rather than to stop and wait.
    m_shared->fastStop = true;
    OwnerClose();
}

QString SerialLink::ComPort() const
{
    QMutexLocker lock(&m_shared->propsLock);
    return m_shared->settings.comPort;
}

// Defines a locked getter and setter pair per field; this form takes the value by const reference
// for the string settings, and PIXLORN_FLAG below takes it by value for enums and bools.
#define PIXLORN_SETTING(Getter, Setter, Type, field)                                               \
    Type SerialLink::Getter() const                                                                \
    {                                                                                              \
        QMutexLocker lock(&m_shared->propsLock);                                                   \
        return m_shared->settings.field;                                                           \
    }                                                                                              \
    void SerialLink::Setter(const Type &value)                                                     \
    {                                                                                              \
        QMutexLocker lock(&m_shared->propsLock);                                                   \
        m_shared->settings.field = value;                                                          \
    }

void SerialLink::SetComPort(const QString &value)
{
    QMutexLocker lock(&m_shared->propsLock);
    m_shared->settings.comPort = value;
}
PIXLORN_SETTING(BaudRate, SetBaudRate, QString, baudRate)
PIXLORN_SETTING(DataBits, SetDataBits, QString, dataBits)
PIXLORN_SETTING(LineEnd, SetLineEnd, QString, lineEnd)
PIXLORN_SETTING(DoubleCRstring, SetDoubleCRstring, QString, doubleCRstring)
PIXLORN_SETTING(RS485adr, SetRS485adr, QString, rs485adr)
#undef PIXLORN_SETTING

#define PIXLORN_FLAG(Getter, Setter, Type, field)                                                  \
    Type SerialLink::Getter() const                                                                \
    {                                                                                              \
        QMutexLocker lock(&m_shared->propsLock);                                                   \
        return m_shared->settings.field;                                                           \
    }                                                                                              \
    void SerialLink::Setter(Type value)                                                            \
    {                                                                                              \
        QMutexLocker lock(&m_shared->propsLock);                                                   \
        m_shared->settings.field = value;                                                          \
    }

PIXLORN_FLAG(ParityBits, SetParityBits, TParityBits, parity)
PIXLORN_FLAG(StopBits, SetStopBits, TStopBits, stopBits)
PIXLORN_FLAG(AutoCR, SetAutoCR, bool, autoCR)
PIXLORN_FLAG(RxBIN, SetRxBIN, bool, rxBIN)
PIXLORN_FLAG(CheckDoubleCRend, SetCheckDoubleCRend, bool, checkDoubleCRend)
PIXLORN_FLAG(UseMsgQueuesFromThread, SetUseMsgQueuesFromThread, bool, useMsgQueues)
PIXLORN_FLAG(DoNotAddEnterOnRxEvent, SetDoNotAddEnterOnRxEvent, bool, noEnterOnRx)
PIXLORN_FLAG(UseCRC, SetUseCRC, bool, useCRC)
PIXLORN_FLAG(UseRS485, SetUseRS485, bool, useRS485)
PIXLORN_FLAG(UTF8, SetUTF8, bool, utf8)
#undef PIXLORN_FLAG

bool SerialLink::RTS() const
{
    QMutexLocker lock(&m_shared->propsLock);
    return m_shared->settings.rts;
}

void SerialLink::SetRTS(bool value)
{
    {
        QMutexLocker lock(&m_shared->propsLock);
        m_shared->settings.rts = value;
    }
    // The lock is released by the inner scope before the worker is called, so the worker's call
    // runs without the property lock held.
    if (m_worker && m_worker->FTConnected)
        m_worker->ApplyLines();
}

bool SerialLink::DTR() const
{
    QMutexLocker lock(&m_shared->propsLock);
    return m_shared->settings.dtr;
}

void SerialLink::SetDTR(bool value)
{
    {
        QMutexLocker lock(&m_shared->propsLock);
        m_shared->settings.dtr = value;
    }
    if (m_worker && m_worker->FTConnected)
        m_worker->ApplyLines();
}

SerialLink::LinkSettings SerialLink::settings() const
{
    return m_shared->currentSettings();
}

void SerialLink::SetCheckInterval(int value)
{
    m_checkInterval = value;
    m_checkTimer.setInterval(value);
    // Not the creation-time value of interval + interval/4: a later change keeps the old rule.
    m_timeoutTimer.setInterval(3 * value);
}

void SerialLink::SetEnableCheckTimer(bool value)
{
    m_enableCheckTimer = value;
    // Both timers start together, so the time-out only counts while checking is enabled.
    if (value) {
        m_checkTimer.start();
        m_timeoutTimer.start();
    } else {
        m_checkTimer.stop();
        m_timeoutTimer.stop();
    }
}

void SerialLink::SetActive(bool value)
{
    if (value) {
        // A worker past its loop cannot be called back; let it go and start a fresh one.
        if (m_worker && m_worker->Leaving)
            waitForWorker(50, 100);
        // An existing worker is resumed by clearing its stop request and waking it; only a missing
        // worker gets a new thread.
        if (m_worker) {
            m_worker->FT_STOP = false;
            m_worker->Wake();
        } else {
            startWorker();
        }
        return;
    }
    // Deactivating does not wait: it sets both stop flags, wakes the worker and returns, and the
    // worker's end arrives later through workerFinished().
    m_checkTimer.stop();
    m_timeoutTimer.stop();
    if (m_worker) {
        m_shared->fastStop = true;
        m_worker->FT_STOP = true;
        m_worker->Wake();
    }
}

void SerialLink::startWorker()
{
    // A fresh worker is a deliberate restart, so the stop-for-good of the last one is lifted.
    m_shared->fastStop = false;
    m_worker = new SerialLinkWorker(m_shared);
    connect(m_worker, &QThread::finished, this, &SerialLink::workerFinished);
    // Active is true before OnActive is emitted, so handlers that read Active() see the new state.
    m_shared->active = true;
    emit OnActive();
    m_worker->FT_STOP = false;
    m_worker->start();
}

void SerialLink::SetConnected(bool value)
{
    // Repeating the current value does nothing, so no second wake or wait happens.
    if (value == m_shared->connected)
        return;
    m_shared->connected = value;
    if (!m_worker)
        return;
    if (value) {
        m_worker->Wake();
        return;
    }
    m_worker->FT_STOP = true;
    m_worker->Wake();
    // Waits up to 50 slices of 100 ms; the wait ends early once m_worker is null.
    waitForWorker(50, 100);
}

void SerialLink::waitForWorker(int slices, int sliceMs)
{
    // A local event loop rather than QThread::wait(): the worker is blocked in calls to this
    // thread while it reports its disconnection, and those must be served for it to end.
    for (int i = 0; i < slices && m_worker; ++i) {
        QEventLoop loop;
        QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
        connect(this, &SerialLink::workerEnded, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void SerialLink::OwnerClose()
{
    if (!m_worker)
        return;
    m_worker->FT_STOP = true;
    m_worker->Wake();
    // CloseWaitMs / 10 = 25 slices of 10 ms, so at most about 250 ms before the worker is let go.
    waitForWorker(CloseWaitMs / 10, 10);
    if (m_worker)
        letWorkerGo();
}

void SerialLink::letWorkerGo()
{
    // The worker is inside a driver call that has not returned. It is never killed (it may
    // hold a lock): it is left to end on its own, and from now on calls nothing of this link.
    SerialLinkWorker *worker = m_worker;
    m_worker = nullptr;
    m_shared->link = nullptr;
    // After this the finished signal no longer reaches workerFinished(); the worker deletes itself
    // when its thread finishes, or is deleted here if it already has.
    disconnect(worker, nullptr, this, nullptr);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (worker->isFinished())
        delete worker;
    // The next worker of this link gets a fresh share.
    const SerialLinkSettings settings = m_shared->currentSettings();
    // The old block stays alive for as long as the abandoned worker holds it; the new one keeps
    // only the settings, and active keeps its default of false.
    m_shared = std::make_shared<SerialLinkShared>();
    m_shared->settings = settings;
    m_shared->link = this;
    m_shared->connected = false;
    if (!m_destroying) {
        emit OnDisconnected();
        emit OnActive();
        emit OnThreadEnd();
    }
    // Emitted even while destroying, because waitForWorker() listens for it.
    emit workerEnded();
}

bool SerialLink::linkUp() const
{
    // All four must hold: the active and connected flags, a worker, and that worker's own report
    // that the port is open.
    return m_shared->active && m_shared->connected && m_worker && m_worker->FTConnected;
}

QByteArray SerialLink::TranslateLineEnd(const QString &text)
{
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // Markers are matched at each position before single characters, so "#CR#LF" gives bytes
        // 13 and 10, while "x#C" gives 'x', '#', 'C' because "#C" is not a full marker.
        if (text.mid(i, 3) == QLatin1String("#CR")) {
            out += '\r';
            i += 3;
        } else if (text.mid(i, 3) == QLatin1String("#LF")) {
            out += '\n';
            i += 3;
        } else {
            // Each other character goes through the code page, so one that is not in the table
            // becomes '?'.
            out += ToCodePage(text.mid(i, 1));
            ++i;
        }
    }
    return out;
}

QByteArray SerialLink::ToCodePage(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        // The index in the table gives the byte: table position i is written as 0x80 + i.
        const auto it = std::find(cp1250High.begin(), cp1250High.end(), u);
        out += it == cp1250High.end() ? '?' : char(0x80 + (it - cp1250High.begin()));
    }
    return out;
}

QString SerialLink::FromCodePage(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte has an entry, so this direction never fails and always gives one character
        // per byte.
        out += b < 0x80 ? QChar(b) : QChar(cp1250High[b - 0x80]);
    }
    return out;
}

QString SerialLink::ErrorName(int code)
{
    switch (code) {
    case ErrAlreadyInUse:
        return QStringLiteral("ErrAlreadyInUse");
    case ErrWrongParameter:
        return QStringLiteral("ErrWrongParameter");
    case ErrPortNotOpen:
        return QStringLiteral("ErrPortNotOpen");
    case ErrNoDeviceAnswer:
        return QStringLiteral("ErrNoDeviceAnswer");
    case ErrMaxBuffer:
        return QStringLiteral("ErrMaxBuffer");
    case ErrTimeout:
        return QStringLiteral("ErrTimeout");
    case ErrNotRead:
        return QStringLiteral("ErrNotRead");
    case ErrFrame:
        return QStringLiteral("ErrFrame");
    case ErrOverrun:
        return QStringLiteral("ErrOverrun");
    case ErrRxOver:
        return QStringLiteral("ErrRxOver");
    case ErrRxParity:
        return QStringLiteral("ErrRxParity");
    case ErrTxFull:
        return QStringLiteral("ErrTxFull");
    default:
        return QString();
    }
}

QString SerialLink::ErrorDescription(int code, const QString &layerDesc)
{
    // Codes of 9991 and below are treated as the serial layer's and described by layerDesc; codes
    // from 9992 up are named by ErrorName().
    if (code <= 9991)
        return QStringLiteral("err - ") + layerDesc;
    return QString::number(code) + QStringLiteral(" - Synaser Eror: ") + ErrorName(code);
}

int SerialLink::SendString(const QByteArray &Adata, bool AsGeneralCall)
{
    if (!linkUp())
        return 0;
    // FStrBuf and OnSendStr get the data as given, before any line end is appended.
    FStrBuf = Adata;
    emit OnSendStr(Adata);
    QByteArray data = Adata;
    const LinkSettings s = settings();
    // The line end is appended only with AutoCR on and a LineEnd that is not blank after trimming;
    // with the default "#CR" a carriage return is added.
    if (s.autoCR && !s.lineEnd.trimmed().isEmpty())
        data += TranslateLineEnd(s.lineEnd);
    if (m_worker)
        m_worker->AddSendString(data, m_generalCall || AsGeneralCall);
    return 0;
}

int SerialLink::SendStringWithoutLineEnd(const QByteArray &Adata, bool AsGeneralCall)
{
    if (!linkUp())
        return 0;
    FStrBuf = Adata;
    // Unlike SendString, this emits no OnSendStr and ignores AutoCR.
    m_worker->AddSendString(Adata, m_generalCall || AsGeneralCall);
    return 0;
}

int SerialLink::SendStringEx(const QByteArray &str, const QString &atend, bool withCR)
{
    // These three setters change the stored settings, so they also apply to every later send.
    SetAutoCR(withCR);
    SetDoubleCRstring(atend);
    SetCheckDoubleCRend(!atend.isEmpty());
    return SendString(str, false);
}

void SerialLink::PurgeTx()
{
    if (!linkUp())
        return;
    // The worker owns the port, so it does the discard and the reopen; here only the queue goes.
    QMutexLocker lock(&FCS);
    // FCS stays held for the purge, so a DoDisconnected() call arriving meanwhile blocks until it
    // is done.
    m_worker->Purge();
}

int SerialLink::GetQueue() const
{
    // -1 means there is no worker, as distinct from an empty queue at 0.
    return m_worker ? m_worker->QueueCount() : -1;
}

QByteArray SerialLink::GetLine() const
{
    if (!m_worker || m_worker->QueueCount() == 0)
        return QByteArray();
    return m_worker->CrcStr();
}

QStringList SerialLink::AvailableComPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        names << info.portName().trimmed();
#else
        names << info.systemLocation().trimmed();
#endif
    }
    // Sorted case-insensitively and cached in m_availableComPorts.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_availableComPorts = names;
    return m_availableComPorts;
}

void SerialLink::DoDisconnected()
{
    m_shared->connected = false;
    m_shared->atWork = false;
    if (!m_destroying)
        emit OnDisconnected();
    if (m_worker) {
        // Waits for a PurgeTx in progress.
        QMutexLocker lock(&FCS);
    }
}

void SerialLink::workerFinished()
{
    if (!m_worker)
        return;
    SerialLinkWorker *worker = m_worker;
    m_worker = nullptr;
    // The thread has signalled finished; wait() makes sure it has fully returned before the object
    // is deleted.
    worker->wait();
    delete worker;
    m_shared->active = false;
    if (!m_destroying)
        emit OnThreadEnd();
    emit workerEnded();
}

void SerialLink::receiveText(const QByteArray &text)
{
    FRxString = text;
    if (!m_destroying)
        emit OnRxString(FRxString);
    // Both timers are stopped in every case; they are restarted only when checking is enabled, so
    // each receipt pushes the next check and time-out back by a full interval.
    m_timeoutTimer.stop();
    m_checkTimer.stop();
    if (m_enableCheckTimer) {
        // The worker's restart of the time-out timer on receipt, done here so that timers are
        // only touched on this thread.
        m_checkTimer.start();
        m_timeoutTimer.start();
    }
}

void SerialLink::checkTick()
{
    if (!m_worker)
        return;
    // Restores the interval in case it was changed, then queues the check command (default "AT")
    // as code-page bytes.
    m_checkTimer.setInterval(m_checkInterval);
    m_worker->AddCheckString(ToCodePage(m_checkCmd));
}

void SerialLink::timeoutTick()
{
    // The worker is flagged only while checking runs and the link is active, connected and has a
    // worker; OnATTimeOut is emitted whenever checking runs, even without a connection.
    const bool checking = m_checkTimer.isActive();
    if (m_shared->active && m_shared->connected && m_worker && checking) {
        m_worker->FTTimeOut = true;
        m_worker->Wake();
    }
    if (checking)
        emit OnATTimeOut();
}
