#include "display/SerialLinkWorker.h"

#include "display/SerialLink.h"

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <exception>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {

constexpr int TickMs = 100;
constexpr int RxIdleMs = 10;
constexpr int WriteStallMs = 1000;
// Received bytes are handed to the link in blocks of at most this size, and at most this many
// blocks wait for the link at a time.
constexpr qsizetype MaxBlockBytes = 64 * 1024;
constexpr int MaxBlocksInFlight = 16;

QSerialPort::Parity toParity(TParityBits p)
{
    switch (p) {
    case prOdd:
        return QSerialPort::OddParity;
    case prEven:
        return QSerialPort::EvenParity;
    case prMark:
        return QSerialPort::MarkParity;
    case prSpace:
        return QSerialPort::SpaceParity;
    case prNone:
        break;
    }
    return QSerialPort::NoParity;
}

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

SerialLinkWorker::SerialLinkWorker(std::shared_ptr<SerialLinkShared> shared)
    : m_shared(std::move(shared))
{}

SerialLinkWorker::~SerialLinkWorker()
{
    wait();
}

void SerialLinkWorker::AddSendString(const QByteArray &data, bool generalCall)
{
    {
        QMutexLocker lock(&FTCS);
        FTSendBuffer.append({data, generalCall ? 1 : 0});
    }
    Wake();
}

bool SerialLinkWorker::AddCheckString(const QByteArray &data)
{
    {
        QMutexLocker lock(&FTCS);
        if (!FTSendBuffer.isEmpty())
            return false;
        FTSendBuffer.prepend({data, 0});
    }
    Wake();
    return true;
}

int SerialLinkWorker::QueueCount() const
{
    QMutexLocker lock(&FTCS);
    return FTSendBuffer.size();
}

QByteArray SerialLinkWorker::CrcStr() const
{
    QMutexLocker lock(&FTCS);
    return FTcrcStr;
}

void SerialLinkWorker::Purge()
{
    {
        QMutexLocker lock(&FTCS);
        FTSendBuffer.clear();
        // A string being written when the queue empties must not take a newer head with it.
        ++m_generation;
    }
    m_purgeRequest = true;
    Wake();
}

void SerialLinkWorker::ApplyLines()
{
    m_linesRequest = true;
    Wake();
}

void SerialLinkWorker::Wake()
{
    QMutexLocker lock(&m_contextLock);
    if (!m_context || m_wakePending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_wakePending = false;
            pass();
        },
        Qt::QueuedConnection);
}

void SerialLinkWorker::callUi(const std::function<void(SerialLink *)> &fn)
{
    // Runs on the UI thread, where the link lets its worker go: a link that has done so is
    // not called.
    SerialLinkShared *shared = m_shared.get();
    QMetaObject::invokeMethod(
        shared->uiContext,
        [shared, &fn] {
            if (shared->link)
                fn(shared->link);
        },
        Qt::BlockingQueuedConnection);
}

void SerialLinkWorker::reportError(int code, const QString &desc)
{
    FTLastError = code;
    FTLastErrorDesc = desc;
    callUi([code, desc](SerialLink *p) {
        if (!p->m_destroying)
            emit p->OnComError(code, desc);
    });
}

void SerialLinkWorker::run()
{
    m_shared->atWork = false;
    try {
        QEventLoop loop;
        QObject context;
        QSerialPort port;
        QTimer tick;
        QTimer rxIdle;
        FTSerial = &port;
        m_rxIdle = &rxIdle;
        rxIdle.setSingleShot(true);
        rxIdle.setInterval(RxIdleMs);
        tick.setInterval(TickMs);

        connect(&port, &QSerialPort::readyRead, &context, [this] { pass(); });
        connect(&port, &QSerialPort::bytesWritten, &context, [this] {
            m_writeProgress.restart();
            pass();
        });
        connect(&port, &QSerialPort::errorOccurred, &context,
                [this](QSerialPort::SerialPortError error) {
                    if (error == QSerialPort::WriteError && m_writing) {
                        m_pendingWriteError = int(error);
                        m_pendingWriteDesc = FTSerial->errorString();
                    }
                    // A device that went away keeps the port's descriptor readable: the pass
                    // finds the hang-up and closes the port at once, so the loop does not spin
                    // on it until the next tick.
                    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                        Wake();
                });
        connect(&rxIdle, &QTimer::timeout, &context, [this] { flushReceived(); });
        connect(&tick, &QTimer::timeout, &context, [this] {
            const SerialLink::LinkSettings s = m_shared->currentSettings();
            if (FTSerial->isOpen() && s.autoCR && !s.rxBIN && s.checkDoubleCRend) {
                // One tick without a line stands for one empty read of the line receiver.
                if (!m_lineSeen && m_emptyReads < 3 && ++m_emptyReads == 2)
                    handOver(SerialLink::ToCodePage(s.doubleCRstring));
                m_lineSeen = false;
            }
            pass();
        });

        {
            QMutexLocker lock(&m_contextLock);
            m_context = &context;
        }
        m_wakePending = false;
        tick.start();
        if (m_shared->connected)
            openPort();
        pass();
        m_loop = &loop;
        if (!m_leave)
            loop.exec();
        m_loop = nullptr;
        {
            QMutexLocker lock(&m_contextLock);
            m_context = nullptr;
        }
        tick.stop();
        rxIdle.stop();
        if (port.isOpen()) {
            closePort();
            callUi([](SerialLink *p) { p->DoDisconnected(); });
        }
        FTSerial = nullptr;
        m_rxIdle = nullptr;
    } catch (...) {
        {
            QMutexLocker lock(&m_contextLock);
            m_context = nullptr;
        }
        FTSerial = nullptr;
        m_rxIdle = nullptr;
        reportError(SerialLink::ErrThreadException, QStringLiteral("Thread exception"));
        if (m_shared->active)
            callUi([](SerialLink *p) { p->DoDisconnected(); });
    }
    Leaving = true;
    callUi([](SerialLink *p) {
        p->m_shared->active = false;
        if (!p->m_destroying)
            emit p->OnActive();
    });
}

void SerialLinkWorker::pass()
{
    if (m_leave)
        return;
    if (m_inPass) {
        // A signal raised by the port inside this pass (bytesWritten from flush()).
        m_passAgain = true;
        return;
    }
    m_inPass = true;
    try {
        do {
            m_passAgain = false;
            if (FT_STOP || m_shared->fastStop || !m_shared->active) {
                closePort();
                callUi([](SerialLink *p) { p->DoDisconnected(); });
                m_leave = true;
                break;
            }
            if (FTTimeOut.exchange(false)) {
                closePort();
                callUi([](SerialLink *p) { p->DoDisconnected(); });
            }
            if (!FTSerial->isOpen() && m_shared->connected)
                openPort();
            if (!FTSerial->isOpen() || m_leave || FT_STOP)
                continue;
            if (m_purgeRequest.exchange(false)) {
                FTSerial->clear();
                closePort();
                openPort();
                if (!FTSerial->isOpen() || FT_STOP)
                    continue;
            }
            if (m_linesRequest.exchange(false)) {
                const SerialLink::LinkSettings s = m_shared->currentSettings();
                FTSerial->setRequestToSend(!s.rts);
                FTSerial->setDataTerminalReady(!s.dtr);
                FTSerial->clearError();
            }
            receive();
            if (m_shared->fastStop) {
                closePort();
                callUi([](SerialLink *p) { p->DoDisconnected(); });
                m_leave = true;
                break;
            }
            if (!portHealthy()) {
                m_leave = true;
                break;
            }
            modemLines();
            send();
        } while (m_passAgain && !m_leave);
    } catch (const std::exception &e) {
        // Reported on the UI thread rather than shown from here; the worker then ends.
        reportError(SerialLink::ErrThreadException,
                    QStringLiteral("ZelComPort1 MainThread ERROR: ") +
                        QString::fromLocal8Bit(e.what()));
        m_leave = true;
    }
    m_inPass = false;
    if (m_leave && m_loop)
        m_loop->quit();
}

void SerialLinkWorker::openPort()
{
    const SerialLink::LinkSettings s = m_shared->currentSettings();
    const int baud = numberOr(s.baudRate, 9600);
    const int bits = numberOr(s.dataBits, 8);
    QSerialPort &port = *FTSerial;
    port.setPortName(s.comPort);
    if (!port.open(QIODevice::ReadWrite)) {
        // Reported once; the worker ends, and its next pass reports the disconnection.
        reportError(int(port.error()),
                    SerialLink::ErrorDescription(int(port.error()), port.errorString()));
        FT_STOP = true;
        return;
    }
    // What the port holds for the worker is bounded too; beyond it the driver keeps the bytes.
    port.setReadBufferSize(MaxBlockBytes);
    bool ok = port.setBaudRate(baud);
    ok = ok && (bits >= 5 && bits <= 8) && port.setDataBits(QSerialPort::DataBits(bits));
    ok = ok && port.setParity(toParity(s.parity));
    ok = ok && port.setStopBits(s.stopBits == sbTwoStopBits ? QSerialPort::TwoStop
                                                            : QSerialPort::OneStop);
    ok = ok && port.setFlowControl(QSerialPort::NoFlowControl);
    if (ok)
        port.clear();
    if (!ok || port.error() != QSerialPort::NoError) {
        const int code = port.error() != QSerialPort::NoError ? int(port.error())
                                                              : int(SerialLink::ErrWrongParameter);
        reportError(code, SerialLink::ErrorDescription(code, port.errorString()));
        port.close();
        FT_STOP = true;
        return;
    }
    // A device without modem lines (a pseudo-terminal, some USB bridges) refuses these; that is
    // no reason to refuse the link.
    if (!port.setRequestToSend(!s.rts) || !port.setDataTerminalReady(!s.dtr)) {
        port.clearError();
        m_modemLinesWork = false;
    }
    m_writing = false;
    m_pendingWriteError = 0;
    m_rxBuffer.clear();
    FTConnected = true;
    FTTimeOut = false;
    callUi([](SerialLink *p) {
        if (!p->m_destroying)
            emit p->OnConnected();
    });
}

void SerialLinkWorker::closePort()
{
    if (FTSerial->isOpen()) {
        FTSerial->clear();
        FTSerial->close();
    }
    FTSerial->clearError();
    if (m_rxIdle)
        m_rxIdle->stop();
    m_rxBuffer.clear();
    m_writing = false;
    FTConnected = false;
}

bool SerialLinkWorker::portHealthy()
{
    QSerialPort &port = *FTSerial;
    int code = 0;
    QString desc;
#ifdef Q_OS_UNIX
    // The port's state: a device that went away (a closed pty master, an unplugged USB
    // adapter) leaves its descriptor hung up. QSerialPort's ResourceError alone is no proof on
    // Unix: it also stands for EAGAIN from a full output buffer.
    pollfd pfd{int(port.handle()), 0, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        code = int(QSerialPort::ResourceError);
        desc = port.error() == QSerialPort::ResourceError
                   ? port.errorString()
                   : QStringLiteral("The device is gone (hang-up on %1)").arg(port.portName());
    } else if (port.error() == QSerialPort::ResourceError) {
        port.clearError();
    }
#else
    if (port.error() == QSerialPort::ResourceError) {
        code = int(port.error());
        desc = port.errorString();
    }
#endif
    if (!code)
        return true;
    FT_STOP = true;
    reportError(code, SerialLink::ErrorDescription(code, desc));
    return false;
}

void SerialLinkWorker::receive()
{
    // A link that has not taken what it was given yet gets nothing more: the bytes wait in
    // the port (its buffer is bounded, then the driver's), and the next pass reads them.
    if (m_shared->blocksInFlight >= MaxBlocksInFlight)
        return;
    const QByteArray chunk = FTSerial->readAll();
    if (chunk.isEmpty())
        return;
    m_rxBuffer += chunk;
    const SerialLink::LinkSettings s = m_shared->currentSettings();
    const QByteArray term = SerialLink::TranslateLineEnd(s.lineEnd);
    if (!s.autoCR || s.rxBIN || term.isEmpty()) {
        // A block ends when nothing more arrives for 10 ms, or when it is full.
        while (m_rxBuffer.size() >= MaxBlockBytes) {
            handOver(m_rxBuffer.left(MaxBlockBytes));
            m_rxBuffer.remove(0, MaxBlockBytes);
        }
        if (!m_rxBuffer.isEmpty())
            m_rxIdle->start();
        return;
    }
    // Text lines: a partial line waits for its terminator.
    int at;
    while ((at = m_rxBuffer.indexOf(term)) >= 0) {
        QByteArray line = m_rxBuffer.left(at);
        m_rxBuffer.remove(0, at + term.size());
        if (s.utf8)
            line = SerialLink::Utf8ToCp1250(line);
        if (!s.noEnterOnRx)
            line += term;
        m_lineSeen = true;
        m_emptyReads = 0;
        if (line.startsWith('\n'))
            line.remove(0, 1);
        line.replace("\r\r", "\r");
        if (!line.isEmpty())
            handOver(line);
    }
    // A line that never ends is handed over in full blocks, as binary data would be.
    while (m_rxBuffer.size() >= MaxBlockBytes) {
        handOver(m_rxBuffer.left(MaxBlockBytes));
        m_rxBuffer.remove(0, MaxBlockBytes);
    }
}

void SerialLinkWorker::flushReceived()
{
    if (m_rxBuffer.isEmpty())
        return;
    QByteArray text = m_rxBuffer;
    m_rxBuffer.clear();
    const SerialLink::LinkSettings s = m_shared->currentSettings();
    if (s.autoCR) {
        if (s.rxBIN) {
            if (text == "\n")
                return;
        } else {
            if (text.startsWith('\n'))
                text.remove(0, 1);
            text.replace("\r\r", "\r");
        }
    }
    if (!text.isEmpty())
        handOver(text);
}

void SerialLinkWorker::handOver(QByteArray text)
{
    if (!m_shared->currentSettings().useMsgQueues) {
        FTSendBuf = text;
        if (FT_STOP)
            return;
    }
    // Posted, not waited for: the receiver owns the text from here on.
    std::shared_ptr<SerialLinkShared> shared = m_shared;
    ++shared->blocksInFlight;
    QMetaObject::invokeMethod(
        shared->uiContext,
        [shared, text] {
            --shared->blocksInFlight;
            if (shared->link)
                shared->link->receiveText(text);
        },
        Qt::QueuedConnection);
    m_shared->atWork = true;
}

void SerialLinkWorker::modemLines()
{
    if (!m_modemLinesWork)
        return;
    const QSerialPort::PinoutSignals pins = FTSerial->pinoutSignals();
    if (FTSerial->error() != QSerialPort::NoError) {
        FTSerial->clearError();
        m_modemLinesWork = false;
        return;
    }
    struct Line {
        QSerialPort::PinoutSignal pin;
        bool SerialLink::*field;
        void (SerialLink::*event)();
    };
    static const Line lines[] = {
        {QSerialPort::ClearToSendSignal, &SerialLink::_CTS, &SerialLink::OnGetCTS},
        {QSerialPort::DataSetReadySignal, &SerialLink::_DSR, &SerialLink::OnGetDSR},
        {QSerialPort::DataCarrierDetectSignal, &SerialLink::_DCD, &SerialLink::OnGetDCD},
        {QSerialPort::RingIndicatorSignal, &SerialLink::_RING, &SerialLink::OnGetRING},
    };
    for (int i = 0; i < 4; ++i) {
        const Line &line = lines[i];
        const bool state = pins.testFlag(line.pin);
        if (state == m_lineStates[i])
            continue;
        m_lineStates[i] = state;
        callUi([line, state](SerialLink *p) {
            p->*line.field = state;
            if (!p->m_destroying)
                emit(p->*line.event)();
        });
    }
}

void SerialLinkWorker::send()
{
    QSerialPort &port = *FTSerial;
    for (;;) {
        if (m_writing) {
            if (m_pendingWriteError) {
                writeFailed(m_pendingWriteError, m_pendingWriteDesc);
                return;
            }
            if (port.bytesToWrite() > 0) {
                if (m_writeProgress.elapsed() > WriteStallMs)
                    writeFailed(SerialLink::ErrTimeout, QString());
                return;
            }
            int remaining;
            {
                QMutexLocker lock(&FTCS);
                if (m_writingGeneration == m_generation && !FTSendBuffer.isEmpty())
                    FTSendBuffer.removeFirst();
                remaining = FTSendBuffer.size();
            }
            m_writing = false;
            callUi([remaining](SerialLink *p) {
                p->FTxProgress = remaining;
                if (!p->m_destroying)
                    emit p->OnTxProgress(remaining);
            });
            if (FT_STOP || m_shared->fastStop)
                return;
        }

        QByteArray wire;
        const SerialLink::LinkSettings s = m_shared->currentSettings();
        {
            QMutexLocker lock(&FTCS);
            if (FTSendBuffer.isEmpty())
                return;
            const QByteArray head = FTSendBuffer.first().first;
            const bool generalCall = FTSendBuffer.first().second == 1;
            QByteArray prefix;
            if (s.useRS485) {
                prefix = generalCall ? QByteArray(1, char(255))
                                     : QByteArray(1, char(numberOr(s.rs485adr, 16)));
            }
            if (s.useCRC) {
                int sum = 0;
                for (const char c : head)
                    sum += static_cast<unsigned char>(c);
                FTcrcStr = prefix + "$#" + QByteArray::number(sum) + '@' + head + '\r';
                wire = FTcrcStr;
            } else {
                FTcrcStr = prefix + head;
                // The address goes on the wire here too: a bus needs it whatever the framing.
                wire = prefix + (s.utf8 ? SerialLink::Cp1250ToUtf8(head) : head);
            }
            m_writingGeneration = m_generation;
        }
        m_writing = true;
        m_pendingWriteError = 0;
        m_writeProgress.start();
        // QSerialPort hands it to the kernel from its write notifier, as much as the kernel
        // takes each time; flush() would try again at once and fail with EAGAIN on a full buffer.
        port.write(wire);
    }
}

void SerialLinkWorker::writeFailed(int code, const QString &layerDesc)
{
    const bool stalled = code == SerialLink::ErrTimeout;
    FTSerial->clearError();
    m_pendingWriteError = 0;
    reportError(code, SerialLink::ErrorDescription(code, layerDesc));
    ++m_failures;
    if (code == SerialLink::ErrFrame || m_failures <= 3) {
        if (stalled) {
            // The unsent rest of the head is still buffered: waiting on for it is the retry.
            // Writing it again would put part of it on the wire twice.
            m_writeProgress.restart();
        } else {
            // The head stays and is written again on a later pass.
            FTSerial->clear(QSerialPort::Output);
            m_writing = false;
        }
        return;
    }
    m_failures = 0;
    FTSerial->clear(QSerialPort::Output);
    m_writing = false;
    reportError(code, SerialLink::ErrorDescription(code, layerDesc) +
                          QStringLiteral(" (string dropped after repeated failures)"));
    {
        QMutexLocker lock(&FTCS);
        if (m_writingGeneration == m_generation && !FTSendBuffer.isEmpty())
            FTSendBuffer.removeFirst();
    }
    callUi([](SerialLink *p) { p->DoDisconnected(); });
}
