/*
 * Wraps a SerialLink for the command-line subcommands. The constructor fixes the port, the baud
 * rate, no line end and no automatic CR, and ties the link's signals to the connected and lost
 * flags and the last error. open() switches the link on and waits in local event loops for a
 * connect, a disconnect or a timeout, then pauses briefly before the first bytes. When the link
 * did not come up, openFailure() turns the port's file-system state and the recorded error code
 * into one sentence; the destructor calls close().
 */
#include "CliLink.h"

#include "CliSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

CliLink::CliLink(QString port, int baud) : m_port(std::move(port)), m_baud(baud)
{
    m_link.SetComPort(m_port);
    m_link.SetBaudRate(QString::number(m_baud));
    m_link.SetLineEnd(QString());
    m_link.SetAutoCR(false);
    // Only the latest error is kept; "err - Permission denied" leaves the text "Permission
    // denied", while a description without the prefix leaves it empty, and openFailure then falls
    // back to a generic reason.
    QObject::connect(&m_link, &SerialLink::OnComError, &m_link,
                     [this](int code, const QString &description) {
                         // The link puts "err - " before the serial layer's words; its own codes
                         // carry only a name.
                         const QString layerPrefix = QStringLiteral("err - ");
                         m_lastErrorCode = code;
                         m_lastErrorText = description.startsWith(layerPrefix)
                                               ? description.mid(layerPrefix.size())
                                               : QString();
                     });
    QObject::connect(&m_link, &SerialLink::OnConnected, &m_link, [this] { m_connected = true; });
    QObject::connect(&m_link, &SerialLink::OnDisconnected, &m_link, [this] { m_lost = true; });
}

CliLink::~CliLink()
{
    close();
}

QString CliLink::open()
{
    QEventLoop loop;
    QObject::connect(&m_link, &SerialLink::OnConnected, &loop, &QEventLoop::quit);
    QObject::connect(&m_link, &SerialLink::OnDisconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(OpenTimeoutMs, &loop, &QEventLoop::quit);
    m_link.SetActive(true);
    m_link.SetConnected(true);
    // The link may signal at once inside SetConnected; entering the loop after that would wait the
    // full timeout for a signal that has already come.
    if (!m_connected && !m_lost)
        loop.exec();
    // Neither signal came, so the single-shot timer ended the loop: OpenTimeoutMs 10000 is
    // reported as 10 s.
    if (!m_connected && !m_lost)
        return QStringLiteral("cannot open the port %1: it did not open within %2 s.")
            .arg(m_port)
            .arg(OpenTimeoutMs / 1000);
    // A disconnect without a connect means the open failed.
    if (!m_connected)
        return openFailure();
    // A string handed over the instant the port opened has been seen to go missing on a
    // pseudo-terminal: the port gets a moment to settle before the first bytes.
    QEventLoop settle;
    QObject::connect(&m_link, &SerialLink::OnDisconnected, &settle, &QEventLoop::quit);
    QTimer::singleShot(SettleMs, &settle, &QEventLoop::quit);
    // The pause lasts SettleMs (100 ms) but ends at once on a hang-up.
    if (!m_lost)
        settle.exec();
    if (m_lost)
        return QStringLiteral("the port %1 hung up as soon as it opened: the display was closed "
                              "or unplugged.")
            .arg(m_port);
    return {};
}

void CliLink::close()
{
    if (m_link.Connected())
        m_link.SetConnected(false);
}

QString CliLink::openFailure() const
{
    const QFileInfo info(m_port);
    // A link whose target is gone is named before anything else, with the target it points to.
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("cannot open the port %1: there is no such port (the link leads to "
                              "%2, which is gone).")
            .arg(m_port, info.symLinkTarget());
#ifdef Q_OS_UNIX
    struct stat st {};
    // A path that exists but is not a character device gets its own sentence, naming it a folder
    // or a file, before the error code is looked at.
    if (::stat(QFile::encodeName(m_port).constData(), &st) == 0 && !S_ISCHR(st.st_mode))
        return QStringLiteral("cannot open the port %1: it is not a serial port but a %2.")
            .arg(m_port, S_ISDIR(st.st_mode) ? QStringLiteral("folder") : QStringLiteral("file"));
#endif
    switch (m_lastErrorCode) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("cannot open the port %1: there is no such port.").arg(m_port);
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
#ifdef Q_OS_UNIX
        // Qt reports a port that another program holds (through its lock file, or the
        // terminal's exclusive mode) as a permission error: a port we may open is busy.
        if (::access(QFile::encodeName(m_port).constData(), R_OK | W_OK) != 0)
            return QStringLiteral("cannot open the port %1: you have no permission to use it.")
                .arg(m_port);
#endif
        // Reached for a permission or open error when the port may be read and written (or on
        // systems without that test), so the refusal is put down to another holder.
        return QStringLiteral("the port %1 is busy: another program is using it.").arg(m_port);
    case SerialLink::ErrWrongParameter:
        return QStringLiteral("cannot open the port %1: it refuses %2 baud, 8 data bits, no "
                              "parity, one stop bit.")
            .arg(m_port)
            .arg(m_baud);
    default:
        break;
    }
    // Any other code: the serial layer's own words, or the fallback when they are empty or only
    // "Unknown error".
    return QStringLiteral("cannot open the port %1: %2.")
        .arg(m_port, Cli::reasonOr(m_lastErrorText, QStringLiteral("the port refused to open")));
}
