#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>

class SerialLinkWorker;
class SerialLink;

enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits { sbOneStopBit, sbTwoStopBits };

// One stored AT command; kept and copied with the component, never used while the link runs.
struct TATCommandItem {
    QString ATcmd;
};
using TATCommands = QList<TATCommandItem>;

// The port's settings as the worker reads them.
struct SerialLinkSettings {
    QString comPort;
    QString baudRate = QStringLiteral("9600");
    QString dataBits = QStringLiteral("8");
    TParityBits parity = prNone;
    TStopBits stopBits = sbOneStopBit;
    QString lineEnd = QStringLiteral("#CR");
    bool autoCR = true;
    bool rxBIN = false;
    bool checkDoubleCRend = false;
    QString doubleCRstring = QStringLiteral("#5A5A#");
    bool rts = true;
    bool dtr = true;
    bool useMsgQueues = true;
    bool noEnterOnRx = false;
    bool useCRC = false;
    QString rs485adr;
    bool useRS485 = false;
    bool utf8 = false;
};

// What a link and its worker share. The worker holds it to its end, so that a worker that
// ends late (a driver call that did not return while the link waited) touches nothing freed.
struct SerialLinkShared {
    SerialLinkShared();
    ~SerialLinkShared();
    SerialLinkSettings currentSettings() const;

    mutable QMutex propsLock;
    SerialLinkSettings settings;
    std::atomic<bool> active{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> atWork{false};
    std::atomic<bool> fastStop{false};
    // Blocks of received bytes handed to the link and not yet taken by it.
    std::atomic<int> blocksInFlight{0};
    // The link, read and written on the UI thread only; null once it has let its worker go.
    SerialLink *link = nullptr;
    // Lives on the UI thread: the worker's calls to the link go through it.
    QObject *uiContext = nullptr;
};

// The serial link to the display: properties and send operations on the UI thread, the port
// itself owned by a SerialLinkWorker worker that reports every change back here as a signal.
class SerialLink : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(QString ComPort READ ComPort WRITE SetComPort)
    Q_PROPERTY(QString BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(QString DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(bool AutoCR READ AutoCR WRITE SetAutoCR)
    Q_PROPERTY(bool RxBIN READ RxBIN WRITE SetRxBIN)
    Q_PROPERTY(bool CheckDoubleCRend READ CheckDoubleCRend WRITE SetCheckDoubleCRend)
    Q_PROPERTY(QString DoubleCRstring READ DoubleCRstring WRITE SetDoubleCRstring)
    Q_PROPERTY(bool _RTS READ RTS WRITE SetRTS)
    Q_PROPERTY(bool _DTR READ DTR WRITE SetDTR)
    Q_PROPERTY(bool AT_WORK READ AT_WORK)
    Q_PROPERTY(
        bool UseMsgQueuesFromThread READ UseMsgQueuesFromThread WRITE SetUseMsgQueuesFromThread)
    Q_PROPERTY(
        bool DoNotAddEnterOnRxEvent READ DoNotAddEnterOnRxEvent WRITE SetDoNotAddEnterOnRxEvent)
    Q_PROPERTY(int CheckInterval READ CheckInterval WRITE SetCheckInterval)
    Q_PROPERTY(QString CheckCmd READ CheckCmd WRITE SetCheckCmd)
    Q_PROPERTY(bool EnableCheckTimer READ EnableCheckTimer WRITE SetEnableCheckTimer)
    Q_PROPERTY(bool UseCRC READ UseCRC WRITE SetUseCRC)
    Q_PROPERTY(QString RS485adr READ RS485adr WRITE SetRS485adr)
    Q_PROPERTY(bool UseRS485 READ UseRS485 WRITE SetUseRS485)
    Q_PROPERTY(bool GeneralCall READ GeneralCall WRITE SetGeneralCall)
    Q_PROPERTY(bool UTF8 READ UTF8 WRITE SetUTF8)

public:
    // Error codes of our own, above those of the serial layer; ErrorName() gives their names.
    enum ErrorCode {
        ErrAlreadyInUse = 9992,
        ErrWrongParameter = 9993,
        ErrPortNotOpen = 9994,
        ErrNoDeviceAnswer = 9995,
        ErrMaxBuffer = 9996,
        ErrTimeout = 9997,
        ErrNotRead = 9998,
        ErrFrame = 9999,
        ErrOverrun = 10000,
        ErrRxOver = 10001,
        ErrRxParity = 10002,
        ErrTxFull = 10003,
        ErrThreadException = -200,
    };
    // Message number of received text in the original protocol; kept to name the hand-over.
    static constexpr int RxMessage = 1525;
    // The port a fresh installation proposes: "COM1" on Windows, "/dev/ttyUSB0" elsewhere.
    static QString defaultPort();

    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    bool Active() const { return m_shared->active.load(); }
    void SetActive(bool value);
    bool Connected() const { return m_shared->connected.load(); }
    // Setting false waits (serving events) until the worker has gone, at most 50 x 100 ms.
    void SetConnected(bool value);

    QString ComPort() const;
    void SetComPort(const QString &value);
    QString BaudRate() const;
    void SetBaudRate(const QString &value);
    QString DataBits() const;
    void SetDataBits(const QString &value);
    TParityBits ParityBits() const;
    void SetParityBits(TParityBits value);
    TStopBits StopBits() const;
    void SetStopBits(TStopBits value);
    QString LineEnd() const;
    void SetLineEnd(const QString &value);
    bool AutoCR() const;
    void SetAutoCR(bool value);
    bool RxBIN() const;
    void SetRxBIN(bool value);
    bool CheckDoubleCRend() const;
    void SetCheckDoubleCRend(bool value);
    QString DoubleCRstring() const;
    void SetDoubleCRstring(const QString &value);
    TATCommands ATCommands() const { return m_atCommands; }
    void SetATCommands(const TATCommands &value) { m_atCommands = value; }
    bool RTS() const;
    void SetRTS(bool value);
    bool DTR() const;
    void SetDTR(bool value);
    bool AT_WORK() const { return m_shared->atWork.load(); }
    bool UseMsgQueuesFromThread() const;
    void SetUseMsgQueuesFromThread(bool value);
    bool DoNotAddEnterOnRxEvent() const;
    void SetDoNotAddEnterOnRxEvent(bool value);
    int CheckInterval() const { return m_checkInterval; }
    void SetCheckInterval(int value);
    QString CheckCmd() const { return m_checkCmd; }
    void SetCheckCmd(const QString &value) { m_checkCmd = value; }
    bool EnableCheckTimer() const { return m_enableCheckTimer; }
    void SetEnableCheckTimer(bool value);
    bool UseCRC() const;
    void SetUseCRC(bool value);
    QString RS485adr() const;
    void SetRS485adr(const QString &value);
    bool UseRS485() const;
    void SetUseRS485(bool value);
    bool GeneralCall() const { return m_generalCall; }
    void SetGeneralCall(bool value) { m_generalCall = value; }
    bool UTF8() const;
    void SetUTF8(bool value);

    // Queues Adata (plus the line end with AutoCR); dropped unless the port is open. Returns 0.
    int SendString(const QByteArray &Adata, bool AsGeneralCall = false);
    int SendStringWithoutLineEnd(const QByteArray &Adata, bool AsGeneralCall = false);
    int SendStringEx(const QByteArray &str, const QString &atend, bool withCR);
    void PurgeTx();
    int GetQueue() const;
    QByteArray GetLine() const;
    QStringList AvailableComPorts();
    // The owner's close: stops the worker, waiting up to 300 x 10 ms with events served, then
    // kills it. The owner window calls it once it has decided to close.
    void OwnerClose();

    // Last received text, last string handed to a send operation, last transmit progress.
    QByteArray FRxString;
    QByteArray FStrBuf;
    int FTxProgress = 0;
    // Modem-line states as last seen by the worker.
    bool _CTS = false;
    bool _DSR = false;
    bool _DCD = false;
    bool _RING = false;

    // "#CR" -> 13, "#LF" -> 10, every other character as its byte.
    static QByteArray TranslateLineEnd(const QString &text);
    // Text property to wire bytes in the single-byte code page (Windows-1250).
    static QByteArray ToCodePage(const QString &text);
    static QString FromCodePage(const QByteArray &bytes);
    static QByteArray Cp1250ToUtf8(const QByteArray &bytes) { return FromCodePage(bytes).toUtf8(); }
    static QByteArray Utf8ToCp1250(const QByteArray &bytes)
    {
        return ToCodePage(QString::fromUtf8(bytes));
    }
    static QString ErrorName(int code);
    // "err - desc" for serial-layer codes, "code - Synaser Eror: name" for ours.
    static QString ErrorDescription(int code, const QString &layerDesc);

signals:
    void OnActive();
    void OnConnected();
    void OnDisconnected();
    void OnComError(int Error, const QString &Desc);
    void OnRxString(const QByteArray &ABuf);
    void OnGetCTS();
    void OnGetDSR();
    void OnGetDCD();
    void OnGetRING();
    void OnATTimeOut();
    void OnSendStr(const QByteArray &AString);
    void OnTxProgress(int Position);
    void OnThreadEnd();
    // Internal: the worker's end has been handled; wakes the UI thread's waits.
    void workerEnded();

private:
    friend class SerialLinkWorker;
    friend class TestSerialLink;

    // What the worker reads of the properties, copied under the shared lock.
    using LinkSettings = SerialLinkSettings;
    LinkSettings settings() const;
    bool linkUp() const;
    void waitForWorker(int slices, int sliceMs);
    void startWorker();
    void letWorkerGo();
    // How long closing waits for the worker to end.
    static constexpr int CloseWaitMs = 250;

    // Called on the UI thread by the worker (which waits, except for receiveText).
    void DoDisconnected();
    void workerFinished();
    void receiveText(const QByteArray &text);
    void checkTick();
    void timeoutTick();

    std::shared_ptr<SerialLinkShared> m_shared;
    bool m_destroying = false;
    TATCommands m_atCommands;
    int m_checkInterval = 5000;
    QString m_checkCmd = QStringLiteral("AT");
    bool m_enableCheckTimer = false;
    bool m_generalCall = false;
    QStringList m_availableComPorts;
    // FCS: serializes PurgeTx with DoDisconnected; taken before the worker's queue lock.
    QMutex FCS;
    SerialLinkWorker *m_worker = nullptr;
    QTimer m_checkTimer;
    QTimer m_timeoutTimer;
};
