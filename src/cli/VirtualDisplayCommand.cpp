/*
 * Acts as an LED display controller on a pseudo-terminal. Session creates the terminal, makes a
 * symbolic link to its slave side and turns SIGINT and SIGTERM into a byte on a socket pair. run
 * reads the master side in the event loop and feeds each chunk to a VirtualDisplay. The display's
 * listener prints each decoded message, writes the PNG after frames and repaints the optional
 * LedWindow. A single-shot timer calls display.idle() once reads stop while bytes are still
 * pending. The loop ends on a signal, on the window closing, or on a read or PNG failure, and a
 * failure's exit code takes precedence over the loop's.
 */
#include "VirtualDisplayCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "display/VirtualDisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace VirtualDisplayCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli virtual-display --link PATH [--png OUT.png] [--scale N] [--window]\n"
    "\n"
    "Behaves as an LED display controller on a pseudo-terminal, so the editor and 'send' can be\n"
    "tried without a display. PATH becomes a symbolic link to the terminal: type it as the port.\n"
    "Prints one line per message received (setup commands, frames, bytes skipped while\n"
    "resynchronising), keeps the LEDs' pixels (16 x 16 until a setup command sets the size) and\n"
    "draws each frame at its X and Y, clipped to the display.\n"
    "\n"
    "  --link PATH   the symbolic link to create (an existing link there is replaced)\n"
    "  --png OUT.png written after every frame\n"
    "  --scale N     1 (default): one PNG pixel per LED, holding the received colour exactly;\n"
    "                2..64: each LED a round dot of N x N pixels on black, dimmed by the\n"
    "                brightness of the last setup command\n"
    "  --window      show the LEDs live in a window (closing it ends the display)\n"
    "  -h, --help    show this text\n"
    "\n"
    "Ctrl+C (SIGINT) or SIGTERM ends it and removes the link.\n"
    "\n"
    "Exit status: 0 ended by a signal or the window, 1 the terminal, the link or the PNG could not "
    "be made, 2 wrong usage.\n";

// This bounds --scale and the dot size that LedWindow asks of rendered().
constexpr int MaxScale = 64;
// Quiet time after which a message still missing bytes is taken to be a false start.
constexpr int IdleMs = 300;

int failed(const QString &sentence)
{
    return Cli::failed(Name, sentence);
}

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Written by the signal handler, read by the event loop: the only safe way out of a handler.
int signalPipe[2] = {-1, -1};
// Set by the signal handler too: work already under way (a burst of frames from a sender that
// never pauses, each written as a PNG) sees it at once and stops, instead of keeping the event
// loop from the pipe.
std::atomic<bool> endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

// The flag is set first, so work already under way stops even before the byte is read. The write
// end is non-blocking, so a full pipe makes the write fail instead of hanging the handler, and a
// byte already waiting still wakes the loop.
void onSignal(int)
{
    endRequested = true;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// The LEDs as round dots, redrawn after every message.
class LedWindow : public QRasterWindow
{
public:
    explicit LedWindow(const VirtualDisplay &display) : m_display(display) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), Qt::black);
        const QSize leds = m_display.pixels().size();
        // The cell is the largest whole LED size that fits both dimensions. A 640 x 640 window
        // gives 40 for 16 x 16 LEDs and min(20, 40) = 20 for 32 x 16 LEDs. The max(1, ...) guards
        // keep a zero-size display or a tiny window from dividing by zero or giving a zero cell.
        const int cell = std::max(1, std::min(width() / std::max(1, leds.width()),
                                              height() / std::max(1, leds.height())));
        // Rendering is clamped to 2..MaxScale, because 1 means plain pixels rather than dots.
        // drawImage then stretches or shrinks the result to the cell size.
        const QImage dots = m_display.rendered(std::max(2, std::min(cell, MaxScale)));
        const QSize shown = leds * cell;
        // This centres the LEDs. With 32 x 16 LEDs at a cell of 20, shown is 640 x 320, so it is
        // drawn at y = 160.
        p.drawImage(
            QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
            dots);
    }

private:
    const VirtualDisplay &m_display;
};

// The pseudo-terminal, the link to it and the signal handlers, undone in reverse order.
class Session
{
public:
    // This undoes what open made, in reverse order, and copes with an open that failed partway,
    // because each field is set only as its piece is made.
    ~Session()
    {
        if (m_linked) {
            // Only our own link: someone may have put another in its place meanwhile.
            if (QFileInfo(m_link).symLinkTarget() == m_slaveName)
                ::unlink(QFile::encodeName(m_link).constData());
        }
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        for (int &fd : signalPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

    // On any failure this returns false with whatever was already made left for the destructor to
    // undo.
    bool open(const QString &link, QString *error)
    {
        m_link = link;
        // Watched before the link exists, so a signal can never leave the link behind.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
            *error = QStringLiteral("Cannot watch for signals: %1.").arg(errnoText());
            return false;
        }
        ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        // With SA_RESTART, interrupted calls resume. The read loop in run still retries on EINTR.
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &sa, nullptr);
        ::sigaction(SIGTERM, &sa, nullptr);

        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            *error = QStringLiteral("Cannot open a pseudo-terminal: %1.").arg(errnoText());
            return false;
        }
        // ptsname's result is used at once for the slave's open and the link, and copied into
        // m_slaveName.
        const char *name = ::ptsname(m_master);
        if (!name) {
            *error = QStringLiteral("Cannot name the pseudo-terminal: %1.").arg(errnoText());
            return false;
        }
        m_slaveName = QString::fromLocal8Bit(name);
        // Holding the terminal's other side open keeps it alive between senders, and raw mode
        // keeps newline and carriage-return bytes as they are.
        m_slave = ::open(name, O_RDWR | O_NOCTTY);
        if (m_slave < 0) {
            *error = QStringLiteral("Cannot open %1: %2.").arg(m_slaveName, errnoText());
            return false;
        }
        // If the terminal settings cannot be read, they are left as they are rather than treated
        // as fatal.
        termios tio{};
        if (::tcgetattr(m_slave, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_slave, TCSANOW, &tio);
        }
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

        const QByteArray linkName = QFile::encodeName(link);
        const QFileInfo existing(link);
        // Any symbolic link there is replaced, even a dangling one, because isSymLink is tested
        // before exists (which follows links). A regular file or a directory is refused.
        if (existing.isSymLink()) {
            ::unlink(linkName.constData());
        } else if (existing.exists()) {
            *error = QStringLiteral("Cannot make the link \"%1\": a file that is no link is "
                                    "already there.")
                         .arg(link);
            return false;
        }
        if (::symlink(name, linkName.constData()) != 0) {
            *error = QStringLiteral("Cannot make the link \"%1\": %2.").arg(link, errnoText());
            return false;
        }
        // This is set only after symlink succeeds, so the destructor never removes a link it did
        // not make.
        m_linked = true;

        return true;
    }

    int master() const { return m_master; }
    const QString &slaveName() const { return m_slaveName; }

private:
    QString m_link;
    QString m_slaveName;
    int m_master = -1;
    int m_slave = -1;
    bool m_linked = false;
};

} // namespace

// This is checked in main before the application starts, by a plain search of the arguments
// without the full parsing.
bool wantsWindow(const QStringList &args)
{
    return args.contains(QLatin1String("--window"));
}

int run(const QStringList &args)
{
    std::optional<QString> link;
    std::optional<QString> png;
    int scale = 1;
    bool window = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        if (a == QLatin1String("--window")) {
            window = true;
        } else if (a == QLatin1String("--link") || a == QLatin1String("--png") ||
                   a == QLatin1String("--scale")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--link")) {
                link = value;
            } else if (a == QLatin1String("--png")) {
                png = value;
            } else {
                bool ok = false;
                scale = value.toInt(&ok);
                if (!ok || scale < 1 || scale > MaxScale)
                    return usage(QStringLiteral("--scale takes a whole number from 1 to %1, "
                                                "not '%2'")
                                     .arg(MaxScale)
                                     .arg(value));
            }
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            return usage(
                QStringLiteral("virtual-display takes no INPUT, but '%1' was given").arg(a));
        }
    }
    if (!link)
        return usage(QStringLiteral("--link PATH is required"));
    if (window && QGuiApplication::platformName() == QLatin1String("offscreen"))
        return failed(QStringLiteral("Cannot show a window: Qt runs on the offscreen platform, "
                                     "so unset QT_QPA_PLATFORM or name a real one."));

    // The session is declared before the notifiers that watch its descriptors, so they are
    // destroyed first and the descriptors close after them.
    Session session;
    QString error;
    if (!session.open(*link, &error))
        return failed(error);

    VirtualDisplay display;
    // It is declared after display, so the window, which holds a reference to display, is
    // destroyed before it.
    std::unique_ptr<LedWindow> ledWindow;
    if (window) {
        ledWindow = std::make_unique<LedWindow>(display);
        ledWindow->setTitle(QStringLiteral("Pixlorn virtual LED display - %1").arg(*link));
        ledWindow->resize(640, 640);
        ledWindow->show();
        // Closing or hiding the window ends the loop with exit status 0.
        QObject::connect(ledWindow.get(), &QWindow::visibleChanged, qApp, [](bool visible) {
            if (!visible)
                QCoreApplication::exit(CliExit::Ok);
        });
    }

    int result = CliExit::Ok;
    QTextStream out(stdout);
    display.setListener([&](const VirtualDisplay::Message &m) {
        // After a signal, messages still coming out of the same feed are neither printed nor
        // written.
        if (endRequested)
            return;
        out << m.describe() << "\n";
        out.flush();
        const bool frame = m.kind == VirtualDisplay::Message::TrueColorFrame ||
                           m.kind == VirtualDisplay::Message::PaletteFrame;
        bool written = true;
        if (frame && png) {
            const Cli::LibraryOutputMuffle muffle;
            written = display.writePng(*png, scale, &error);
        }
        if (!written) {
            result = failed(error);
            QCoreApplication::exit(CliExit::Failed);
        }
        if (ledWindow)
            ledWindow->update();
    });

    // Each read that leaves bytes pending restarts this timer, so it fires IdleMs after the last
    // such read.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(IdleMs);
    QObject::connect(&idle, &QTimer::timeout, [&display] { display.idle(); });

    QSocketNotifier reader(session.master(), QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        // One read each time: a sender that never pauses must not keep the event loop from
        // the signals and the window; the notifier comes back while bytes are waiting.
        char chunk[65536];
        ssize_t n;
        do {
            n = ::read(session.master(), chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR && !endRequested);
        if (endRequested) {
            reader.setEnabled(false);
            return;
        }
        if (n > 0) {
            display.feed(chunk, n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            result =
                failed(QStringLiteral("Cannot read %1: %2.").arg(session.slaveName(), errnoText()));
            reader.setEnabled(false);
            QCoreApplication::exit(CliExit::Failed);
        }
        if (display.pendingBytes() > 0)
            idle.start();
    });

    QSocketNotifier signalWatch(signalPipe[0], QSocketNotifier::Read);
    // Each wake-up drains one byte and ends the loop with status 0.
    QObject::connect(&signalWatch, &QSocketNotifier::activated, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        QCoreApplication::exit(CliExit::Ok);
    });

    QTextStream(stderr) << "pixlorn-cli virtual-display: " << *link << " -> " << session.slaveName()
                        << "; Ctrl+C ends.\n";
    const int code = QCoreApplication::exec();
    // A failure recorded by the listener or the reader takes precedence over the status the loop
    // was exited with.
    return result != CliExit::Ok ? result : code;
}

} // namespace VirtualDisplayCommand
