/*
 * Runs the movie-csource command: it reads the project's rows, keeps the enabled rows whose frames
 * the player would send, and pairs each kept frame with its clamped pause. It passes the result to
 * MovieCSource::generate under an array name. Cli::writeOutput then writes the text to OUT or to
 * standard output. No temporary folder is made, because only the stored frames and pauses are
 * used.
 */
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
    const Cli::Arguments arguments =
        Cli::readArguments(args, {QStringLiteral("-o"), QStringLiteral("--name")});
    if (arguments.help) {
        QTextStream(stdout) << HelpText;
        return CliExit::Ok;
    }
    if (!arguments.error.isEmpty())
        return Cli::usage(Name, arguments.error);
    if (const QString problem =
            Cli::oneInputProblem(arguments.inputs, QStringLiteral("PROJECT file"));
        !problem.isEmpty())
        return Cli::usage(Name, problem);
    const QStringList &inputs = arguments.inputs;
    const std::optional<QString> outPath = arguments.value(QStringLiteral("-o"));
    const std::optional<QString> name = arguments.value(QStringLiteral("--name"));
    const QString &path = inputs.first();
    // The rows are read in full; a read error ends the command with exit 1 before anything is
    // generated.
    const MovieProject::ReadResult read = Cli::readProjectRows(path);
    if (!read.ok())
        return Cli::failed(Name, read.error);

    QList<MovieCSource::Frame> frames;
    // Disabled rows and frames that MoviePlayer::isSendable rejects are dropped, so the tables
    // hold only frames a device would get, each with its pause clamped as the player clamps it.
    for (const MovieRow &row : read.rows) {
        if (row.enabled && MoviePlayer::isSendable(row.frame))
            frames.append({row.frame, MoviePlayer::keptPause(row.pauseMs)});
    }
    // A given --name is used as it stands, and generate makes it a valid identifier; otherwise the
    // name comes from the project's path, so clip.mproj gives clip.
    const QString arrayName = name ? *name : CSourceGenerator::arrayNameForFile(path);
    // An absent -o leaves outPath empty, and the help text says the source then goes to standard
    // output.
    return Cli::writeOutput(Name, MovieCSource::generate(frames, arrayName), outPath,
                            QStringLiteral("the C source"));
}

} // namespace MovieCsourceCommand
