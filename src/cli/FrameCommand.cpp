/*
 * Implements the frame subcommand and provides two helpers used elsewhere: takeOption, which
 * parses --mode, --x and --y into FrameOptions, and loadPicture, which edit uses for INPUT and
 * pasted files. run offers each argument to takeOption first and handles -o and INPUT itself. It
 * refuses to send raw bytes to a terminal, then loads the picture, builds the frame with
 * DisplayFrame::build and hands the bytes to Cli::writeOutput.
 */
#include "FrameCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "picture/PictureFile.h"

#include <QTextStream>

#include <cstdio>
#include <optional>

namespace FrameCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli frame [--mode true|8bit|gray|mono] [--x N] [--y N] INPUT [-o OUT]\n"
    "\n"
    "Writes the frame the editor sends to the LED display for the picture INPUT, byte for byte:\n"
    "a 12-byte header (length, X, Y, width, height, palette size; 16-bit little-endian), then\n"
    "red, green, blue per pixel in true colour, or the palette and one index per pixel.\n"
    "\n"
    "  --mode true   3 bytes per pixel (default)\n"
    "  --mode 8bit   palette frame of the picture reduced to the 8-bit palette\n"
    "  --mode gray   palette frame of the picture reduced to 256 grays\n"
    "  --mode mono   palette frame of the picture's own colours\n"
    "  --x N, --y N  where the picture appears on the display (default 0; sent modulo 65536)\n"
    "  -o OUT        the file to write; standard output without it, which must not be a\n"
    "                terminal\n"
    "  -h, --help    show this text\n"
    "\n"
    "INPUT is opened as the editor opens pictures (.png, .jpg, .bmp, .ico; at most 1280 x 1024).\n"
    "A damaged JPEG that still gives a picture is used, with a warning on standard error.\n"
    "The frame is written whatever its size; 'send' applies the editor's limits.\n"
    "\n"
    "Exit status: 0 written, 1 INPUT could not be read or OUT could not be written, 2 wrong "
    "usage\n"
    "(standard output a terminal without -o included).\n";

int failed(const QString &sentence)
{
    return Cli::failed(Name, sentence);
}

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
}

} // namespace

Take takeOption(const QStringList &args, int &i, FrameOptions &options, QString *error)
{
    auto [name, value, hasValue] = Cli::splitOption(args[i]);
    // Any other argument is left to the caller with i unchanged, so the caller can go on with its
    // own option handling.
    if (name != QLatin1String("--mode") && name != QLatin1String("--x") &&
        name != QLatin1String("--y"))
        return Take::NotMine;
    // A value inside the argument itself, as splitOption reports it, is used directly; otherwise
    // the next argument is consumed by advancing the caller's i.
    if (!hasValue) {
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(name);
            return Take::Bad;
        }
        value = args[++i];
    }
    if (name == QLatin1String("--mode")) {
        // A word outside those DisplayFrame::modeFromName accepts is Bad, with the accepted names
        // listed in the sentence.
        if (!DisplayFrame::modeFromName(value, &options.mode)) {
            *error =
                QStringLiteral("unknown mode '%1', expected true, 8bit, gray or mono").arg(value);
            return Take::Bad;
        }
    } else if (!Cli::parseInt(value, name == QLatin1String("--x") ? &options.x : &options.y)) {
        *error = QStringLiteral("%1 needs a whole number, not '%2'").arg(name, value);
        return Take::Bad;
    }
    return Take::Taken;
}

// Only the outcome is copied out: on failure *picture is left as it was and *error receives the
// loader's message.
bool loadPicture(const char *command, const QString &path, QImage *picture, QString *error)
{
    const PictureFile::LoadResult loaded = Cli::loadPicture(command, path);
    if (loaded.ok()) {
        *picture = loaded.picture;
        return true;
    }
    *error = loaded.message;
    return false;
}

int run(const QStringList &args)
{
    FrameOptions options;
    std::optional<QString> outPath;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        QString error;
        // takeOption may advance i past a consumed value, so the loop's next step continues after
        // it.
        const Take t = takeOption(args, i, options, &error);
        if (t == Take::Bad)
            return usage(error);
        if (t == Take::Taken)
            continue;
        // -o takes its value only from the next argument; -o=OUT does not match here and falls to
        // the unknown-option branch.
        if (a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("-o needs a value"));
            outPath = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            inputs << a;
        }
    }
    if (inputs.isEmpty())
        return usage(QStringLiteral("the INPUT picture is missing"));
    if (inputs.size() > 1)
        return usage(
            QStringLiteral("only one INPUT picture can be given, not %1").arg(inputs.size()));
    // -o "" is refused, while no -o at all means standard output.
    if (outPath && outPath->isEmpty())
        return usage(QStringLiteral("-o needs a file name"));
    // Raw frame bytes are refused on an interactive terminal before the picture is loaded;
    // redirecting standard output or giving -o avoids this.
    if (!outPath && Cli::standardOutputIsTerminal())
        return usage(QStringLiteral("standard output is a terminal, which cannot take the raw "
                                    "frame bytes: give -o OUT or redirect them to a file"));

    QImage picture;
    QString error;
    if (!loadPicture(Name, inputs.first(), &picture, &error))
        return failed(error);
    const QByteArray frame = DisplayFrame::build(picture, options.mode, options.x, options.y);

    // The frame is built whatever its size, and writing it, to OUT or to standard output, is left
    // entirely to Cli::writeOutput.
    return Cli::writeOutput(Name, frame, outPath, QStringLiteral("frame"));
}

} // namespace FrameCommand
