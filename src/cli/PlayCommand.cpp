/*
 * Runs the play command: it parses the port, baud, offset and play flags by hand and reads the
 * project. It turns the enabled rows into a play list of entries. MoviePlayer emits frameDue on
 * its own timing, and each non-empty frame goes out through the serial link. The end of the player
 * or a disconnect ends the main event loop. Two more loops follow before the link closes: the
 * first waits until the link's queue is handed to the port, and the second waits for the last
 * frame's bytes to cross the wire. A hang-up found at either check exits with 1.
 */
#include "PlayCommand.h"

#include "CliCommand.h"
#include "CliLink.h"
#include "CliSupport.h"
#include "movie/MoviePlayer.h"
#include "movie/MovieProject.h"
#include "movie/PlayList.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace PlayCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli play --port PORT [--baud N] [--x N] [--y N] [--loop] [--reverse]\n"
    "                        PROJECT.mproj\n"
    "\n"
    "Plays the enabled frames of a Movie Maker project on the LED display, each for its pause,\n"
    "as the Movie Maker plays them: the stored display frames, with the picture's place on the\n"
    "display written into each.\n"
    "\n"
    "  --port PORT   the serial port: /dev/ttyUSB0, COM3, or the link of 'virtual-display'\n"
    "  --baud N      the baud rate (default 115200)\n"
    "  --x N, --y N  where the pictures appear on the display (default 0)\n"
    "  --loop        play again from the start after the end, until interrupted\n"
    "  --reverse     after the last frame, play back to the second (Reverse play)\n"
    "  -h, --help    show this text\n"
    "\n"
    "Exit status: 0 played, 1 PROJECT could not be read or is damaged, has no enabled frame, or\n"
    "the port could not be opened or hung up, 2 wrong usage.\n";

// The queued frames may take this long to be handed to the port, and the last one this long
// on top of its time on the wire.
constexpr int WriteTimeoutMs = 10000;
// This matches the Movie Maker's play-timer interval and is the delay before the first frame.
constexpr int FirstFrameDelayMs = 100;
// This margin is added to the wire time computed for the last frame before the link may close.
constexpr int DrainMarginMs = 200;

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
    std::optional<QString> port;
    int baud = 115200;
    QPoint offset;
    bool loop = false;
    bool reverse = false;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        // splitOption separates a --name=value form; hasValue tells whether the value came
        // attached, and when it did not, the next argument is taken below.
        auto [name, value, hasValue] = Cli::splitOption(a);
        if (name == QLatin1String("--loop") || name == QLatin1String("--reverse")) {
            (name == QLatin1String("--loop") ? loop : reverse) = true;
            continue;
        }
        const bool takesValue = name == QLatin1String("--port") ||
                                name == QLatin1String("--baud") || name == QLatin1String("--x") ||
                                name == QLatin1String("--y");
        // A non-option, including a lone "-", is an input; the count of inputs is checked only
        // after the loop.
        if (!takesValue) {
            if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
                return usage(QStringLiteral("unknown option '%1'").arg(a));
            inputs << a;
            continue;
        }
        if (!hasValue) {
            // An empty following argument is refused rather than taken as the value.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 needs a value").arg(name));
            value = args[++i];
        }
        if (name == QLatin1String("--port")) {
            port = value;
        } else if (name == QLatin1String("--baud")) {
            // Baud must be positive because it later divides the byte count when the drain time is
            // computed.
            if (!Cli::parseInt(value, &baud) || baud <= 0)
                return usage(
                    QStringLiteral("--baud needs a positive whole number, not '%1'").arg(value));
        } else if (!Cli::parseInt(value,
                                  name == QLatin1String("--x") ? &offset.rx() : &offset.ry())) {
            return usage(QStringLiteral("%1 needs a whole number, not '%2'").arg(name, value));
        }
    }
    // The port is checked before the inputs, so a missing --port is reported even when the project
    // is also missing.
    if (!port)
        return usage(QStringLiteral("--port PORT is required"));
    if (const QString problem = Cli::oneInputProblem(inputs, QStringLiteral("PROJECT file"));
        !problem.isEmpty())
        return usage(problem);

    const QString &path = inputs.first();
    const MovieProject::ReadResult read = Cli::readProjectRows(path);
    if (!read.ok())
        return failed(read.error);
    // PlayList::build works on the enabled flags alone and returns row indexes, in timeline order
    // or with the reverse leg added, and the rows are looked up by those indexes.
    QList<bool> enabled;
    for (const MovieRow &row : read.rows)
        enabled << row.enabled;
    QList<MoviePlayer::Entry> entries;
    for (const int index : PlayList::build(enabled, reverse)) {
        const MovieRow &row = read.rows[index];
        entries.append({row.fileName, row.frame, row.pauseMs});
    }
    // This check follows the play list, so a project whose rows are all disabled fails with exit
    // 1.
    if (entries.isEmpty())
        return failed(QStringLiteral("There aren't any pictures enabled on Timeline"));

    CliLink cliLink(*port, baud);
    if (const QString failure = cliLink.open(); !failure.isEmpty())
        return failed(failure);
    SerialLink &link = cliLink.link();

    MoviePlayer player;
    // The player asks for loop and offset through callbacks, and here they return the fixed
    // command-line values.
    player.setLoop([loop] { return loop; });
    player.setOffset([offset] { return offset; });
    QEventLoop playing;
    int lastFrameBytes = 0;
    QObject::connect(&player, &MoviePlayer::frameDue, &playing,
                     [&](const QString &, const QByteArray &frame) {
                         // Empty frames are skipped and nothing is sent once the link is down;
                         // lastFrameBytes keeps the size of the last frame actually sent, for the
                         // drain wait below.
                         if (!frame.isEmpty() && link.Connected()) {
                             link.SendString(frame);
                             lastFrameBytes = int(frame.size());
                         }
                     });
    QObject::connect(&player, &MoviePlayer::ended, &playing, &QEventLoop::quit);
    // A disconnect ends playing as well, so an unplugged display does not leave the command
    // waiting for the player.
    QObject::connect(&link, &SerialLink::OnDisconnected, &playing, &QEventLoop::quit);
    // As in the Movie Maker, the first frame comes one play-timer interval (100 ms) after the
    // start; it also gives a port that has just opened time to settle.
    player.start(entries, FirstFrameDelayMs);
    playing.exec();
    // The player is stopped after the loop ends, whether the ending came from the player or from
    // the link.
    player.stop();
    if (cliLink.lost())
        return failed(QStringLiteral("the port %1 hung up while the movie played: the display was "
                                     "closed or unplugged.")
                          .arg(*port));
    // The link's worker hands the queued frames to the port first; the last frame's bytes then
    // take their time on the wire before the link may close.
    QEventLoop written;
    QObject::connect(&link, &SerialLink::OnDisconnected, &written, &QEventLoop::quit);
    // This loop ends once the link reports nothing left in flight and an empty queue, or on a
    // disconnect.
    QObject::connect(&link, &SerialLink::OnTxProgress, &written, [&](int remaining) {
        if (remaining == 0 && link.GetQueue() == 0)
            written.quit();
    });
    // The timeout bounds the wait for a port that stops taking bytes.
    QTimer::singleShot(WriteTimeoutMs, &written, &QEventLoop::quit);
    // The loop is entered only while frames are still queued, so a queue that has already emptied
    // does not wait for a progress signal that already came.
    if (link.GetQueue() != 0)
        written.exec();
    QEventLoop drain;
    QObject::connect(&link, &SerialLink::OnDisconnected, &drain, &QEventLoop::quit);
    // This is the last frame's time on the wire at 10 bits per byte: 1024 bytes at 115200 baud
    // give 10240000 / 115200 = 88 ms, plus 200 ms, for 288 ms. The qint64 keeps the product from
    // overflowing int.
    QTimer::singleShot(int(qint64(lastFrameBytes) * 10 * 1000 / baud) + DrainMarginMs, &drain,
                       &QEventLoop::quit);
    drain.exec();
    // A second lost() check catches a hang-up during the queue or drain wait, which still counts
    // as a failed play.
    if (cliLink.lost())
        return failed(QStringLiteral("the port %1 hung up while the movie played: the display was "
                                     "closed or unplugged.")
                          .arg(*port));
    cliLink.close();
    return CliExit::Ok;
}

} // namespace PlayCommand
