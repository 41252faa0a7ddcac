#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QEventLoop;
class QSerialPort;
class QTimer;
class SerialLink;
struct SerialLinkShared;

// The link's worker: owns the QSerialPort, writes the send queue one string at a time and hands
// received text and every state change to its SerialLink on the UI thread.
//
// It runs its own event loop: the port's signals, a 100 ms health tick and a wake-up from the
// UI thread each trigger a pass, so a queued string reaches the port without a polling delay.
class SerialLinkWorker : public QThread
{
    Q_OBJECT

public:
    explicit SerialLinkWorker(std::shared_ptr<SerialLinkShared> shared);
    ~SerialLinkWorker() override;

    void AddSendString(const QByteArray &data, bool generalCall);
    // Puts the keep-alive string at the head of an empty queue.
    bool AddCheckString(const QByteArray &data);
    int QueueCount() const;
    QByteArray CrcStr() const;
    // Empties the queue and asks the worker to purge and reopen the port.
    void Purge();
    // Asks the worker to apply _RTS and _DTR to the open port.
    void ApplyLines();
    // Runs a pass soon; safe from any thread.
    void Wake();

    std::atomic<bool> FT_STOP{false};
    std::atomic<bool> FTConnected{false};
    std::atomic<bool> FTTimeOut{false};
    std::atomic<bool> FTCanRead{false};
    // Set once the worker has left its loop; it only reports its end from then on.
    std::atomic<bool> Leaving{false};
    int FTLastError = 0;
    QString FTLastErrorDesc;
    QByteArray FTSendBuf;

protected:
    void run() override;

private:
    friend class TestSerialLink;
    void pass();
    void openPort();
    void closePort();
    bool portHealthy();
    void receive();
    void flushReceived();
    void handOver(QByteArray text);
    void modemLines();
    void send();
    void writeFailed(int code, const QString &layerDesc);
    void reportError(int code, const QString &desc);
    // Runs fn on the UI thread and waits for it; the UI thread's waits serve such calls.
    void callUi(const std::function<void(SerialLink *)> &fn);

    std::shared_ptr<SerialLinkShared> m_shared;
    QSerialPort *FTSerial = nullptr;
    QObject *m_context = nullptr;
    QEventLoop *m_loop = nullptr;
    QMutex m_contextLock;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_purgeRequest{false};
    std::atomic<bool> m_linesRequest{false};
    bool m_leave = false;
    bool m_inPass = false;
    bool m_passAgain = false;

    // FTCS guards the queue, its generation and FTcrcStr.
    mutable QMutex FTCS;
    QList<QPair<QByteArray, int>> FTSendBuffer;
    QByteArray FTcrcStr;
    quint64 m_generation = 0;

    // The head string being written: its generation, and when the port last took bytes of it.
    bool m_writing = false;
    quint64 m_writingGeneration = 0;
    QElapsedTimer m_writeProgress;
    int m_failures = 0;
    int m_pendingWriteError = 0;
    QString m_pendingWriteDesc;

    QByteArray m_rxBuffer;
    QTimer *m_rxIdle = nullptr;
    bool m_lineSeen = false;
    int m_emptyReads = 0;
    bool m_modemLinesWork = true;
    bool m_lineStates[4] = {false, false, false, false};
};
