/*
 * Runs the send command: each argument is offered to the setup options first, then to the frame
 * options, and then to --port and --baud. Whatever is left is the input. After loading the
 * picture, the command builds its frame only when the size fits, then applies the same refusal
 * guard the editor uses. It opens the serial link and queues the setup command followed by the
 * frame. It waits until the queue is handed to the port, with a timeout computed from the wire
 * time. It then waits once more for the bytes to cross the wire. A hang-up or timeout closes the
 * link and exits with 1, and the usage checks exit with 2 before the port is touched.
 */
#include "SendCommand.h"

#include "CliCommand.h"
#include "CliLink.h"
#include "CliSupport.h"
#include "FrameCommand.h"
#include "SetupCommand.h"
#include "display/DisplayFrame.h"
#include "display/SerialLink.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <optional>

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

// Each frame may take this long on top of its time on the wire.
constexpr int WriteMarginMs = 10000;

int failed(const QString &sentence)
{
    return Cli::failed(Name, sentence);
}

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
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
        // SetupCommand::takeOption returns Bad, Taken or neither; Bad stops with its error, Taken
        // moves on, and neither lets the frame options try the same argument.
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
        // --port and --baud take only the next argument, not a --name=value form, and an empty
        // next argument is refused.
        if (a == QLatin1String("--port") || a == QLatin1String("--baud")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--port")) {
                port = value;
            } else {
                bool ok = false;
                // toInt refuses text such as "9600x", and zero or a negative value is refused
                // because baud divides the byte count below.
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
    // A picture that cannot be loaded ends the command before any frame is built or the port is
    // opened.
    if (!FrameCommand::loadPicture(Name, inputs.first(), &picture, &error))
        return failed(error);
    // The size guard comes first, as in the editor, which never builds a frame it would refuse.
    QByteArray frame;
    // An oversized picture gets no frame, so frame stays empty and the guard below reports the
    // size problem.
    if (DisplayFrame::sourceFits(picture.size()))
        frame = DisplayFrame::build(picture, frameOptions.mode, frameOptions.x, frameOptions.y);
    // refusingGuard judges the picture size and the frame length together, and any result other
    // than None is refused with its sentence.
    const DisplayFrame::Guard guard =
        DisplayFrame::refusingGuard(true, picture.size(), frame.size());
    if (guard != DisplayFrame::Guard::None)
        return failed(DisplayFrame::guardSentence(guard, picture.size(), frame.size()));
    // The brightness is narrowed to one byte for the setup command.
    const QByteArray command = DisplaySetup::command(setup.record, quint8(setup.brightness));

    CliLink cliLink(*port, baud);
    SerialLink &link = cliLink.link();
    const QString hungUp =
        QStringLiteral("the port %1 hung up while the picture was on its way: the display was "
                       "closed or unplugged.")
            .arg(*port);
    // Failures after the link is open close it before reporting; a failure to open goes straight
    // to failed.
    const auto linkFailed = [&](const QString &sentence) {
        cliLink.close();
        return failed(sentence);
    };
    if (const QString failure = cliLink.open(); !failure.isEmpty())
        return failed(failure);

    QEventLoop loop;
    // The sending flag keeps progress reported before the two sends from ending the loop.
    bool sending = false;
    QObject::connect(&link, &SerialLink::OnDisconnected, &loop, &QEventLoop::quit);
    QObject::connect(&link, &SerialLink::OnTxProgress, &loop, [&](int remaining) {
        if (sending && remaining == 0 && link.GetQueue() == 0)
            loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);

    sending = true;
    // The setup command is queued before the frame, so the display is set up before the picture
    // arrives.
    link.SendString(command);
    link.SendString(frame);
    // Written means handed to the port; the port's own buffer then takes its time on the wire,
    // and closing too early would throw that away.
    const qint64 wireMs = (command.size() + frame.size()) * 10 * 1000 / baud + 1;
    timeout.start(int(wireMs) + WriteMarginMs);
    // The loop runs only while bytes are queued and the link is up, so a queue that is already
    // empty does not wait for the timer.
    if (link.GetQueue() != 0 && !cliLink.lost())
        loop.exec();
    if (cliLink.lost())
        return linkFailed(hungUp);
    // A queue that is still non-empty after the loop means the timer ended it; with wireMs at 261
    // the message says (261 + 10000) / 1000 = 10 s.
    if (link.GetQueue() != 0) {
        // With an empty fallback, reason stays empty when the link has no error text, and the
        // parenthesis is then left out.
        const QString reason = Cli::reasonOr(cliLink.lastErrorText(), QString());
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
    // The drain waits the wire time again plus 100 ms, which covers one of the link's hang-up
    // checks, so a disconnect during the last bytes is still seen.
    QTimer::singleShot(int(wireMs) + 100, &drain, &QEventLoop::quit);
    if (!cliLink.lost())
        drain.exec();
    if (cliLink.lost())
        return linkFailed(hungUp);
    // The link is closed only after both waits ended without a hang-up.
    cliLink.close();
    return CliExit::Ok;
}

} // namespace SendCommand
