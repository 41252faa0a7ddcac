/*
 * Runs the gif-export command: it checks the arguments, opens the project with its pictures
 * unpacked into a temporary folder, and hands the project's rows to GifAnimation::writeRows to
 * write the GIF. Usage problems return through Cli::usage (exit 2), and reading or writing
 * problems return through Cli::failed (exit 1). The first step that fails decides the result. The
 * temporary folder lives until run returns, so it outlasts the GIF write.
 */
#include "GifExportCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "movie/GifAnimation.h"
#include "movie/MovieProject.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace GifExportCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli gif-export PROJECT.mproj -o OUT.gif [--once]\n"
    "\n"
    "Writes the enabled frames of a Movie Maker project, in timeline order, as an animated GIF:\n"
    "each frame's picture with its pause as the delay (kept to 100..50000 ms as the player keeps\n"
    "it, rounded to the nearest 10 ms). A picture of at most 256 colours keeps them exactly;\n"
    "one of more is reduced as the editor's 8-bit colour mode reduces it.\n"
    "\n"
    "  -o OUT.gif    the GIF file to write (required)\n"
    "  --once        play the animation once; without it the GIF loops forever\n"
    "  -h, --help    show this text\n"
    "\n"
    "Exit status: 0 written, 1 PROJECT could not be read, is damaged or has no enabled frame, a\n"
    "picture could not be read, or OUT could not be written (nothing is written then), 2 wrong\n"
    "usage.\n";

} // namespace

int run(const QStringList &args)
{
    const Cli::Arguments arguments =
        Cli::readArguments(args, {QStringLiteral("-o")}, {QStringLiteral("--once")});
    // Help is checked before the argument error, so "-h" next to a bad option still prints the
    // text and exits 0.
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
    const bool once = arguments.flags.contains(QStringLiteral("--once"));
    // An -o given with an empty value counts as missing, which makes it a usage error (2) rather
    // than a write failure.
    if (!outPath || outPath->isEmpty())
        return Cli::usage(Name, QStringLiteral("the GIF to write is missing: give -o OUT.gif"));

    // The project's pictures are unpacked into a folder that goes away with the command.
    QTemporaryDir pictures;
    if (!pictures.isValid())
        return Cli::failed(Name, QStringLiteral("Cannot create a temporary folder for the "
                                                "pictures: %1.")
                                     .arg(pictures.errorString()));
    // The first input is the project, taken only after oneInputProblem has reported no problem
    // with the inputs.
    const MovieProject::ReadResult read = MovieProject::open(inputs.first(), pictures.path());
    if (!read.ok())
        return Cli::failed(Name, read.error);
    QString error;
    {
        // The enclosing block limits the muffle's lifetime to the writeRows call alone.
        Cli::LibraryOutputMuffle muffle;
        // !once turns the --once flag into the loop argument: without --once the GIF loops
        // forever.
        error = GifAnimation::writeRows(*outPath, read.rows, !once);
    }
    // writeRows reports a failure as a non-empty text, and an empty text means the GIF was
    // written.
    if (!error.isEmpty())
        return Cli::failed(Name, error);
    return CliExit::Ok;
}

} // namespace GifExportCommand
