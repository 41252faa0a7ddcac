/*
 * Runs the gif-import command: after the arguments are checked, GifAnimation::importRows splits
 * the GIF into pictures in a temporary folder. It turns each picture into a row through the
 * callback given here. MovieProject::save then writes those rows as the project file. Usage
 * problems exit with 2 and refused input or failed writes exit with 1. Because each step returns
 * on failure, a refused GIF never reaches the save.
 */
#include "GifImportCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "display/DisplayFrame.h"
#include "movie/GifAnimation.h"
#include "movie/MovieProject.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace GifImportCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli gif-import INPUT.gif -o OUT.mproj\n"
    "\n"
    "Makes a Movie Maker project of an animated GIF: every frame, composited as a viewer shows\n"
    "it, becomes one enabled timeline row. The row's picture is embedded as a PNG named after\n"
    "the GIF and the frame number (name_001.png, name_002.png, ...), its display frame is in\n"
    "true colour at offset 0, 0, and its pause is the frame's GIF delay kept to 100..50000 ms\n"
    "(a delay of 0 becomes 100 ms).\n"
    "\n"
    "  -o OUT.mproj  the project file to write (required)\n"
    "  -h, --help    show this text\n"
    "\n"
    "Refused: a file that is no GIF or is damaged, a GIF without frames or with more than 1000,\n"
    "a GIF larger than 1280 x 1024, and frames the Movie Maker does not take (wider than 64 and\n"
    "also higher than 16 pixels).\n"
    "\n"
    "Exit status: 0 written, 1 INPUT refused or OUT could not be written (nothing is written\n"
    "then), 2 wrong usage.\n";

} // namespace

int run(const QStringList &args)
{
    const Cli::Arguments arguments = Cli::readArguments(args, {QStringLiteral("-o")});
    if (arguments.help) {
        QTextStream(stdout) << HelpText;
        return CliExit::Ok;
    }
    if (!arguments.error.isEmpty())
        return Cli::usage(Name, arguments.error);
    // Only one INPUT GIF is taken; the check runs before -o is looked at, so a missing input is
    // reported first.
    if (const QString problem = Cli::oneInputProblem(arguments.inputs, QStringLiteral("INPUT GIF"));
        !problem.isEmpty())
        return Cli::usage(Name, problem);
    const QStringList &inputs = arguments.inputs;
    const std::optional<QString> outPath = arguments.value(QStringLiteral("-o"));
    if (!outPath || outPath->isEmpty())
        return Cli::usage(Name,
                          QStringLiteral("the project to write is missing: give -o OUT.mproj"));

    // The pictures wait in a folder of their own until the project has embedded them.
    QTemporaryDir pictures;
    // Without the folder there is nowhere to put the frames, so the command stops before the GIF
    // is even opened.
    if (!pictures.isValid())
        return Cli::failed(Name, QStringLiteral("Cannot create a temporary folder for the frames: "
                                                "%1.")
                                     .arg(pictures.errorString()));
    GifAnimation::ImportResult imported;
    {
        Cli::LibraryOutputMuffle muffle;
        // Every composited frame becomes a true-colour display frame at offset 0, 0, which is the
        // layout the help text promises for each row.
        imported = GifAnimation::importRows(inputs.first(), pictures.path(), [](const QImage &p) {
            return DisplayFrame::build(p, DisplayFrame::ColorMode::True, 0, 0);
        });
    }
    if (!imported.ok())
        return Cli::failed(Name, imported.error);
    // The save runs only after the whole import succeeded, and the temporary folder still exists
    // here, so the pictures it holds are available to be embedded.
    const MovieProject::SaveResult saved = MovieProject::save(*outPath, imported.rows);
    if (!saved.ok())
        return Cli::failed(Name, saved.error);
    return CliExit::Ok;
}

} // namespace GifImportCommand
