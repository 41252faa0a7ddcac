#include "MovieCsourceCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "csource/CSourceGenerator.h"
#include "movie/MovieCSource.h"
#include "movie/MoviePlayer.h"
#include "movie/MovieProject.h"

#include <QTextStream>

#include <optional>

namespace MovieCsourceCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli movie-csource PROJECT.mproj [--name NAME] [-o OUT]\n"
    "\n"
    "Writes the enabled frames of a Movie Maker project, in timeline order, as C source: one\n"
    "PROGMEM array per frame holding the display frame bytes as the editor sends them, the\n"
    "tables NAME_frames, NAME_lengths and NAME_pauses_ms, and NAME_count. It compiles with\n"
    "avr-gcc as it stands.\n"
    "\n"
    "  --name NAME   the arrays' name (made a valid C identifier); default: the project's file\n"
    "                name without its extension\n"
    "  -o OUT        the file to write; standard output without it\n"
    "  -h, --help    show this text\n"
    "\n"
    "Pauses are kept to 100..50000 ms as the player keeps them; a frame shorter than 6 bytes\n"
    "is left out, as the player never sends it.\n"
    "\n"
    "Exit status: 0 written, 1 PROJECT could not be read or is damaged, or OUT could not be\n"
    "written (nothing is written then), 2 wrong usage.\n";

} // namespace

int run(const QStringList &args)
{
    std::optional<QString> outPath;
    std::optional<QString> name;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        auto [option, value, hasValue] = Cli::splitOption(a);
        if (option == QLatin1String("-o") || option == QLatin1String("--name")) {
            if (!hasValue) {
                if (i + 1 >= args.size())
                    return Cli::usage(Name, QStringLiteral("%1 needs a value").arg(option));
                value = args[++i];
            }
            (option == QLatin1String("-o") ? outPath : name) = value;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return Cli::usage(Name, QStringLiteral("unknown option '%1'").arg(a));
        } else {
            inputs << a;
        }
    }
    if (inputs.size() != 1)
        return Cli::usage(
            Name,
            inputs.isEmpty()
                ? QStringLiteral("the PROJECT file is missing")
                : QStringLiteral("only one PROJECT file can be given, not %1").arg(inputs.size()));

    const QString &path = inputs.first();
    const MovieProject::ReadResult read = Cli::readProjectRows(path);
    if (!read.ok())
        return Cli::failed(Name, read.error);

    QList<MovieCSource::Frame> frames;
    for (const MovieRow &row : read.rows) {
        if (row.enabled && MoviePlayer::isSendable(row.frame))
            frames.append({row.frame, MoviePlayer::keptPause(row.pauseMs)});
    }
    const QString arrayName = name ? *name : CSourceGenerator::arrayNameForFile(path);
    return Cli::writeOutput(Name, MovieCSource::generate(frames, arrayName), outPath,
                            QStringLiteral("the C source"));
}

} // namespace MovieCsourceCommand
