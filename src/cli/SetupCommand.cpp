/*
 * Parses the setup options into a SetupOptions record and writes the setup command that
 * DisplaySetup::command builds from it, to the file named by -o or to a standard output that is
 * not a terminal. takeOption is the shared parser: run offers it every argument first, and only
 * arguments it reports as NotMine are checked as -o, as unknown options or as stray input. The
 * help text is put together from HelpTop, OptionsHelp and HelpBottom, and OptionsHelp is the only
 * one of them declared outside this file.
 */
#include "SetupCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"

#include <QTextStream>

#include <optional>

namespace SetupCommand {

const char *const OptionsHelp =
    "  --idx N       position of the display among the connected ones, 0..255 (default 0)\n"
    "  --org N       origin (\"Org X\"), 0..65535 (default 0)\n"
    "  --width N     width in LEDs, 0..65535 (default 16)\n"
    "  --height N    height in LEDs, 0..65535 (default 16)\n"
    "  --wiretype N  wiring order: 0 left to right, 1 left to right zigzag, 2 top to bottom,\n"
    "                3 top to bottom zigzag (default 3)\n"
    "  --bright N    brightness, 0..255 (default 30)\n"
    "  --stacked 0|1 the \"Stacked\" flag (default 0)\n";

namespace {

const char *const HelpTop =
    "Usage: pixlorn-cli setup [--idx N] [--org N] [--width N] [--height N] [--wiretype N]\n"
    "                         [--bright N] [--stacked 0|1] [-o OUT]\n"
    "\n"
    "Writes the 13-byte setup command the editor sends to tell the LED display controller its\n"
    "display: 0A 00, idx, org, width, height (16-bit little-endian), wiring, brightness,\n"
    "stacked, and the exclusive OR of the 12 bytes before it.\n"
    "\n";

const char *const HelpBottom =
    "  -o OUT        the file to write; standard output without it, which must not be a\n"
    "                terminal\n"
    "  -h, --help    show this text\n"
    "\n"
    "Exit status: 0 written, 1 OUT could not be written, 2 wrong usage (standard output a\n"
    "terminal without -o included).\n";

// A numeric setup option and the largest value its field holds.
struct Field {
    const char *name;
    int max;
};

// Each entry both recognises an option's name and bounds its value. The chain of assignments in
// takeOption must name every entry but the last, because its final else stores into stacked.
const Field Fields[] = {{"--idx", 255},      {"--org", 65535},  {"--width", 65535},
                        {"--height", 65535}, {"--wiretype", 3}, {"--bright", 255},
                        {"--stacked", 1}};

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
}

} // namespace

Take takeOption(const QStringList &args, int &i, SetupOptions &options, QString *error)
{
    auto [name, value, hasValue] = Cli::splitOption(args[i]);
    const Field *field = nullptr;
    // The loop has no break, so a later entry would win over an earlier one with the same name.
    for (const Field &f : Fields) {
        if (name == QLatin1String(f.name))
            field = &f;
    }
    if (!field)
        return Take::NotMine;
    // When the argument carried no value of its own, the next argument is taken and i is advanced
    // past it. For example, {"--width", "20"} at i = 0 leaves i at 1, and run's ++i then moves on
    // to 2.
    if (!hasValue) {
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(name);
            return Take::Bad;
        }
        value = args[++i];
    }
    bool ok = false;
    const int v = value.toInt(&ok);
    // A value that does not parse ("1.5", "", "x") or lies outside 0..max is refused. For example,
    // --wiretype 4 fails against max 3.
    if (!ok || v < 0 || v > field->max) {
        *error = QStringLiteral("%1 takes a whole number from 0 to %2, not '%3'")
                     .arg(name)
                     .arg(field->max)
                     .arg(value);
        return Take::Bad;
    }
    DisplayRecord &r = options.record;
    if (name == QLatin1String("--idx"))
        r.idx = quint8(v);
    else if (name == QLatin1String("--org"))
        r.org = quint16(v);
    else if (name == QLatin1String("--width"))
        r.width = quint16(v);
    else if (name == QLatin1String("--height"))
        r.height = quint16(v);
    else if (name == QLatin1String("--wiretype"))
        r.wiretype = quint8(v);
    else if (name == QLatin1String("--bright"))
        options.brightness = v;
    else
        r.stacked = v == 1;
    return Take::Taken;
}

int run(const QStringList &args)
{
    SetupOptions options;
    std::optional<QString> outPath;
    // -h is handled in argument order, so a bad option ahead of it still ends with a usage error.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpTop << OptionsHelp << HelpBottom;
            return CliExit::Ok;
        }
        QString error;
        const Take t = takeOption(args, i, options, &error);
        if (t == Take::Bad)
            return usage(error);
        if (t == Take::Taken)
            continue;
        if (a == QLatin1String("-o")) {
            // The file name is taken as the next argument only. An empty name is refused, just
            // like a missing one.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usage(QStringLiteral("-o needs a file name"));
            outPath = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            return usage(QStringLiteral("setup takes no INPUT, but '%1' was given").arg(a));
        }
    }

    // This check comes after every argument has been parsed, so wrong options are reported before
    // the terminal problem.
    if (!outPath && Cli::standardOutputIsTerminal())
        return usage(QStringLiteral("standard output is a terminal, which cannot take the raw "
                                    "bytes of the setup command: give -o OUT or redirect them "
                                    "to a file"));

    const QByteArray command = DisplaySetup::command(options.record, quint8(options.brightness));
    return Cli::writeOutput(Name, command, outPath, QStringLiteral("setup command"));
}

} // namespace SetupCommand
