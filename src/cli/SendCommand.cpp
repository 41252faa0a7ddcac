#include "SendCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "FrameCommand.h"
#include "SetupCommand.h"
#include "display/DisplayFrame.h"
#include "display/SerialLink.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTextStream>
#include <QTimer>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SendCommand {

namespace {

const char *const HelpTop =
    "Usage: pixlorn-cli send --port PORT [--baud N] [setup options] [--mode M] [--x N] [--y N]\n"
    "                        INPUT\n"
    "\n"
    "Opens the serial link to the LED display controller as the editor does, sends the setup\n"
    "command and then the frame of the picture INPUT, waits until both are written, and closes.\n"
    "A picture the editor would not send (wider or higher than 256 pixels, or a frame longer\n"
    "than 8192 bytes) is refused.\n"
    "\n"
    "  --port PORT   the serial port: /dev/ttyUSB0, COM3, or the link of 'virtual-display'\n"
    "  --baud N      the baud rate (default 115200)\n"
    "  --mode M      true (default), 8bit, gray or mono, as 'frame' builds it\n"
    "  --x N, --y N  where the picture appears on the display (default 0)\n";

const char *const HelpBottom =
    "  -h, --help    show this text\n"
    "\n"
    "Exit status: 0 sent, 1 INPUT could not be read, the picture was refused, the port could not\n"
    "be opened (missing, busy) or hung up before the picture was through, 2 wrong usage.\n";

// Opening a port, and each frame on top of its time on the wire, may take this long.
constexpr int OpenTimeoutMs = 10000;
constexpr int WriteMarginMs = 10000;

int failed(const QString &sentence)
{
    return Cli::failed(Name, sentence);
}

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
}

// The link's last error: the serial layer's code (QSerialPort::SerialPortError) or one of the
// link's own (SerialLink::ErrorCode), and the serial layer's own words.
struct LinkError {
    int code = 0;
    QString text;
};

LinkError linkError(int code, const QString &description)
{
    // The link puts "err - " before the serial layer's words; its own codes carry only a name.
    const QString layerPrefix = QStringLiteral("err - ");
    return {code,
            description.startsWith(layerPrefix) ? description.mid(layerPrefix.size()) : QString()};
}

// Why the port would not open, in the user's terms.
QString openFailure(const QString &port, int baud, const LinkError &error)
{
    const QFileInfo info(port);
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("cannot open the port %1: there is no such port (the link leads to "
                              "%2, which is gone).")
            .arg(port, info.symLinkTarget());
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(port).constData(), &st) == 0 && !S_ISCHR(st.st_mode))
        return QStringLiteral("cannot open the port %1: it is not a serial port but a %2.")
            .arg(port, S_ISDIR(st.st_mode) ? QStringLiteral("folder") : QStringLiteral("file"));
#endif
    switch (error.code) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("cannot open the port %1: there is no such port.").arg(port);
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
#ifdef Q_OS_UNIX
        // Qt reports a port that another program holds (through its lock file, or the
        // terminal's exclusive mode) as a permission error: a port we may open is busy.
        if (::access(QFile::encodeName(port).constData(), R_OK | W_OK) != 0)
            return QStringLiteral("cannot open the port %1: you have no permission to use it.")
                .arg(port);
#endif
        return QStringLiteral("the port %1 is busy: another program is using it.").arg(port);
    case SerialLink::ErrWrongParameter:
        return QStringLiteral("cannot open the port %1: it refuses %2 baud, 8 data bits, no "
                              "parity, one stop bit.")
            .arg(port)
            .arg(baud);
    default:
        break;
    }
    return QStringLiteral("cannot open the port %1: %2.")
        .arg(port, Cli::reasonOr(error.text, QStringLiteral("the port refused to open")));
}

} // namespace

int run(const QStringList &args)
{
    SetupCommand::SetupOptions setup;
    FrameCommand::FrameOptions frameOptions;
    std::optional<QString> port;
    int baud = 115200;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpTop << SetupCommand::OptionsHelp << HelpBottom;
            return CliExit::Ok;
        }
        QString error;
        const SetupCommand::Take s = SetupCommand::takeOption(args, i, setup, &error);
        if (s == SetupCommand::Take::Bad)
            return usage(error);
        if (s == SetupCommand::Take::Taken)
            continue;
        const FrameCommand::Take f = FrameCommand::takeOption(args, i, frameOptions, &error);
        if (f == FrameCommand::Take::Bad)
            return usage(error);
        if (f == FrameCommand::Take::Taken)
            continue;
        if (a == QLatin1String("--port") || a == QLatin1String("--baud")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--port")) {
                port = value;
            } else {
                bool ok = false;
                baud = value.toInt(&ok);
                if (!ok || baud <= 0)
                    return usage(QStringLiteral("--baud needs a positive whole number, not '%1'")
                                     .arg(value));
            }
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            inputs << a;
        }
    }
    if (!port)
        return usage(QStringLiteral("--port PORT is required"));
    if (inputs.isEmpty())
        return usage(QStringLiteral("the INPUT picture is missing"));
    if (inputs.size() > 1)
        return usage(
            QStringLiteral("only one INPUT picture can be given, not %1").arg(inputs.size()));

    QImage picture;
    QString error;
    if (!FrameCommand::loadPicture(inputs.first(), &picture, &error))
        return failed(error);
    // The size guard comes first, as in the editor, which never builds a frame it would refuse.
    QByteArray frame;
    if (DisplayFrame::sourceFits(picture.size()))
        frame = DisplayFrame::build(picture, frameOptions.mode, frameOptions.x, frameOptions.y);
    const DisplayFrame::Guard guard =
        DisplayFrame::refusingGuard(true, picture.size(), frame.size());
    if (guard != DisplayFrame::Guard::None)
        return failed(DisplayFrame::guardSentence(guard, picture.size(), frame.size()));
    const QByteArray command = DisplaySetup::command(setup.record, quint8(setup.brightness));

    SerialLink link;
    link.SetComPort(*port);
    link.SetBaudRate(QString::number(baud));
    link.SetLineEnd(QString());
    link.SetAutoCR(false);

    QEventLoop loop;
    LinkError lastError;
    bool connected = false;
    bool sending = false;
    bool lost = false;
    QObject::connect(&link, &SerialLink::OnComError, &loop,
                     [&](int code, const QString &desc) { lastError = linkError(code, desc); });
    QObject::connect(&link, &SerialLink::OnConnected, &loop, [&] {
        connected = true;
        loop.quit();
    });
    QObject::connect(&link, &SerialLink::OnDisconnected, &loop, [&] {
        lost = true;
        loop.quit();
    });
    QObject::connect(&link, &SerialLink::OnTxProgress, &loop, [&](int remaining) {
        if (sending && remaining == 0 && link.GetQueue() == 0)
            loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    const auto linkFailed = [&](const QString &sentence) {
        link.SetConnected(false);
        return failed(sentence);
    };
    const QString hungUp =
        QStringLiteral("the port %1 hung up while the picture was on its way: the display was "
                       "closed or unplugged.")
            .arg(*port);

    link.SetActive(true);
    link.SetConnected(true);
    timeout.start(OpenTimeoutMs);
    if (!connected && !lost)
        loop.exec();
    if (!connected && !lost)
        return linkFailed(QStringLiteral("cannot open the port %1: it did not open within %2 s.")
                              .arg(*port)
                              .arg(OpenTimeoutMs / 1000));
    if (!connected)
        return linkFailed(openFailure(*port, baud, lastError));
    if (lost)
        return linkFailed(hungUp);

    sending = true;
    link.SendString(command);
    link.SendString(frame);
    // Written means handed to the port; the port's own buffer then takes its time on the wire,
    // and closing too early would throw that away.
    const qint64 wireMs = (command.size() + frame.size()) * 10 * 1000 / baud + 1;
    timeout.start(int(wireMs) + WriteMarginMs);
    if (link.GetQueue() != 0 && !lost)
        loop.exec();
    if (lost)
        return linkFailed(hungUp);
    if (link.GetQueue() != 0) {
        const QString reason = Cli::reasonOr(lastError.text, QString());
        return linkFailed(
            QStringLiteral("the port %1 did not take the picture within %2 s: the display does "
                           "not read%3.")
                .arg(*port)
                .arg((wireMs + WriteMarginMs) / 1000)
                .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    // The bytes are still on their way: a display that hangs up meanwhile has not shown the
    // picture. The link notices a hang-up within one of its 100 ms checks.
    QEventLoop drain;
    QObject::connect(&link, &SerialLink::OnDisconnected, &drain, &QEventLoop::quit);
    QTimer::singleShot(int(wireMs) + 100, &drain, &QEventLoop::quit);
    if (!lost)
        drain.exec();
    if (lost)
        return linkFailed(hungUp);
    link.SetConnected(false);
    return CliExit::Ok;
}

} // namespace SendCommand
