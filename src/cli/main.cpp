// pixlorn-cli: the editor's core on the command line, for firmware builds and scripts.
#include "CliCommand.h"
#include "VirtualDisplayCommand.h"
#include "app/AppVersion.h"

#include <QGuiApplication>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void printOverview(QTextStream &out)
{
    out << "Usage: pixlorn-cli <command> [options]\n"
           "       pixlorn-cli --help | --version\n\n"
           "Pixlorn's pictures, C source and LED display link on the command line.\n";
    const auto &commands = cliCommands();
    if (!commands.isEmpty()) {
        out << "\nCommands:\n";
        for (const CliCommand &c : commands)
            out << "  " << QString::fromLatin1(c.name).leftJustified(16) << c.summary << "\n";
        out << "\n'pixlorn-cli <command> --help' describes one command.\n";
    }
}

// The offscreen platform asks for a runtime folder; without one Qt warns on standard error,
// which would break the rule of one sentence there. A private folder of our own serves.
void ensureRuntimeFolder()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray dir = "/tmp/pixlorn-runtime-" + QByteArray::number(uint(getuid()));
    ::mkdir(dir.constData(), 0700);
    struct stat st {};
    if (::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
        (st.st_mode & 0777) == 0700)
        qputenv("XDG_RUNTIME_DIR", dir);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // Pictures and fonts need Qt Gui, but never a screen, except the virtual display's window.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    const bool window = rawArgs.value(0) == QLatin1String(VirtualDisplayCommand::Name) &&
                        VirtualDisplayCommand::wantsWindow(rawArgs.mid(1));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeFolder();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pixlorn-cli"));
    QCoreApplication::setApplicationVersion(AppVersion::fullVersion());

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);

    if (args.isEmpty()) {
        printOverview(err);
        return CliExit::Usage;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printOverview(out);
        return CliExit::Ok;
    }
    if (first == QLatin1String("--version")) {
        out << "pixlorn-cli " << AppVersion::fullVersion() << "\n";
        return CliExit::Ok;
    }
    for (const CliCommand &c : cliCommands()) {
        if (first == QLatin1String(c.name))
            return c.run(args);
    }
    err << "pixlorn-cli: unknown command '" << first << "'; see 'pixlorn-cli --help'.\n";
    return CliExit::Usage;
}
