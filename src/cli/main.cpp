// pixlorn-cli: the editor's core on the command line, for firmware builds and scripts.
#include "CliCommand.h"
#include "CliSupport.h"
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
           "       pixlorn-cli help [<command>] | --help | --version\n\n"
           "Pixlorn's pictures, C source and LED display link on the command line.\n";
    const auto &commands = cliCommands();
    if (!commands.isEmpty()) {
        out << "\nCommands:\n";
        for (const CliCommand &c : commands)
            out << "  " << QString::fromLatin1(c.name).leftJustified(16) << c.summary << "\n";
        out << "\n'pixlorn-cli <command> --help' or 'pixlorn-cli help <command>' describes one "
               "command.\n";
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

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &c : cliCommands()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

QString commandNames()
{
    QStringList names;
    for (const CliCommand &c : cliCommands())
        names << QString::fromLatin1(c.name);
    return names.join(QLatin1String(", "));
}

// `pixlorn-cli help [COMMAND]`: the overview, or the command's own --help.
int help(const QStringList &args)
{
    if (args.isEmpty()) {
        QTextStream out(stdout);
        printOverview(out);
        return CliExit::Ok;
    }
    QTextStream err(stderr);
    if (args.size() > 1) {
        err << "pixlorn-cli help: name one command, not " << args.size()
            << "; see 'pixlorn-cli --help'.\n";
        return CliExit::Usage;
    }
    if (const CliCommand *c = findCommand(args.first()))
        return c->run({QStringLiteral("--help")});
    err << "pixlorn-cli help: unknown command '" << args.first() << "' (the commands are "
        << commandNames() << "); see 'pixlorn-cli --help'.\n";
    return CliExit::Usage;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    // Before anything of Qt's can speak: its warnings and the libraries' must not reach
    // standard error beside the command's sentence.
    const QString commandName = rawArgs.value(0);
    Cli::holdBackLibraryMessages(findCommand(commandName) ? commandName : QString());

    // Pictures and fonts need Qt Gui, but never a screen, except the virtual display's window.
    const bool window = commandName == QLatin1String(VirtualDisplayCommand::Name) &&
                        VirtualDisplayCommand::wantsWindow(rawArgs.mid(1));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeFolder();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pixlorn-cli"));
    QCoreApplication::setApplicationVersion(AppVersion::fullVersion());

    QTextStream out(stdout);
    QTextStream err(stderr);
    // The arguments as given: the application object takes its own options out of argv
    // ("-reverse", "-style", "-platform" ...), which may be ours ("--reverse").
    QStringList args = rawArgs;

    if (args.isEmpty()) {
        err << "pixlorn-cli: name a command (" << commandNames()
            << "); see 'pixlorn-cli --help'.\n";
        return CliExit::Usage;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printOverview(out);
        return CliExit::Ok;
    }
    if (first == QLatin1String("help"))
        return help(args);
    if (first == QLatin1String("--version")) {
        out << "pixlorn-cli " << AppVersion::fullVersion() << "\n";
        return CliExit::Ok;
    }
    if (const CliCommand *c = findCommand(first))
        return c->run(args);
    err << "pixlorn-cli: unknown command '" << first << "'; see 'pixlorn-cli --help'.\n";
    return CliExit::Usage;
}
