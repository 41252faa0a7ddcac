/*
 * Runs the reduce command: it parses --mode, -o and one INPUT by hand and maps the mode name to a
 * ColorReduction mode. It checks OUT's extension for a format and loads the picture. Pictures that
 * already have a palette are written unchanged; all others are reduced to an indexed picture with
 * ColorReduction::reducedIndexed. A JPEG output is expanded to 32-bit colour first, because that
 * format cannot hold a palette. Every usage check runs before INPUT is opened.
 */
#include "ReduceCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "csource/ColorReduction.h"
#include "picture/PictureFile.h"

#include <QTextStream>

#include <optional>

namespace ReduceCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli reduce --mode 8bit|gray INPUT -o OUT\n"
    "\n"
    "Reduces the colours of the picture INPUT as the editor's colour modes do and writes the\n"
    "result to OUT.\n"
    "\n"
    "  --mode 8bit   the 256-colour palette: up to 236 colours chosen for the picture and the\n"
    "                20 fixed colours, with Floyd-Steinberg dithering\n"
    "  --mode gray   256 grays, gray = (77 R + 150 G + 29 B) / 256\n"
    "  -o OUT        the file to write; its extension chooses the format: .png, .bmp or .jpg\n"
    "  -h, --help    show this text\n"
    "\n"
    "INPUT is opened as the editor opens pictures (.png, .jpg, .bmp, .ico; at most 1280 x 1024).\n"
    "A damaged JPEG that still gives a picture is used, with a warning on standard error.\n"
    "A picture stored with its own palette (a 1-, 4- or 8-bit BMP) is written unchanged.\n"
    "PNG and BMP files are written with a palette of the reduced colours.\n"
    "\n"
    "Exit status: 0 written, 1 INPUT could not be read or OUT could not be written, 2 wrong "
    "usage.\n";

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
    std::optional<QString> modeName;
    std::optional<QString> outPath;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        // --mode and -o take the next argument, and a repeated option keeps its last value; only
        // --mode also accepts the --mode=VALUE form.
        if (a == QLatin1String("--mode") || a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("-o") ? outPath : modeName) = args[++i];
        } else if (a.startsWith(QLatin1String("--mode="))) {
            // The value starts after the 7 characters of "--mode=", so "--mode=gray" gives "gray".
            modeName = a.mid(7);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            inputs << a;
        }
    }

    // The mode is checked first among the required values, so it is reported before a missing
    // INPUT or OUT.
    if (!modeName)
        return usage(QStringLiteral("--mode 8bit or --mode gray is required"));
    // Only "8bit" and "gray" are accepted, and the match is exact and case-sensitive.
    int mode = 0;
    if (*modeName == QLatin1String("8bit"))
        mode = ColorReduction::Palette256;
    else if (*modeName == QLatin1String("gray"))
        mode = ColorReduction::Grayscale;
    else
        return usage(QStringLiteral("unknown mode '%1', expected 8bit or gray").arg(*modeName));
    // Inputs are counted after parsing, so a second picture anywhere on the line is refused.
    if (inputs.isEmpty())
        return usage(QStringLiteral("the INPUT picture is missing"));
    if (inputs.size() > 1)
        return usage(
            QStringLiteral("only one INPUT picture can be given, not %1").arg(inputs.size()));
    if (!outPath || outPath->isEmpty())
        return usage(QStringLiteral("-o OUT is required"));
    // The format comes from OUT's extension, and an unknown one is a usage error before INPUT is
    // loaded.
    const std::optional<PictureFile::Format> format = PictureFile::formatForExtension(*outPath);
    if (!format)
        return usage(QStringLiteral("OUT must end in .png, .bmp or .jpg"));

    const QString &inPath = inputs.first();
    // A load failure ends the command with exit 1 and writes no file.
    const PictureFile::LoadResult loaded = Cli::loadPicture(Name, inPath);
    if (!loaded.ok())
        return failed(loaded.message);

    // PNG and BMP keep the palette picture: same colours, and far cheaper to write than the
    // dithered noise as 24-bit colour.
    QImage reduced = ColorReduction::isIndexed(loaded.picture)
                         ? loaded.picture
                         : ColorReduction::reducedIndexed(loaded.picture, mode);
    // JPEG has no palette, so the indexed result is converted to 32-bit colour before saving; PNG
    // and BMP keep the indexed picture.
    if (*format == PictureFile::Format::Jpg)
        reduced = reduced.convertToFormat(QImage::Format_RGB32);
    // Cli::savePicture writes the reduced picture in the format the extension chose, and a failure
    // here exits 1.
    const PictureFile::SaveResult saved = Cli::savePicture(*outPath, *format, reduced);
    if (!saved.ok)
        return failed(saved.message);
    return CliExit::Ok;
}

} // namespace ReduceCommand
