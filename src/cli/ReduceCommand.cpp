#include "ReduceCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "csource/ColorReduction.h"
#include "picture/PictureFile.h"

#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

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
    "A picture stored with its own palette (a 1-, 4- or 8-bit BMP) is written unchanged.\n"
    "PNG and BMP files are written with a palette of the reduced colours.\n"
    "\n"
    "Exit status: 0 written, 1 INPUT could not be read or OUT could not be written, 2 wrong "
    "usage.\n";

using Cli::failed;

int usage(const QString &sentence)
{
    return Cli::usage("reduce", sentence);
}

// Holds back what the image decoders print on their own (libpng reports a damaged file on
// standard error before Qt's reader gives up), so a failure is told in our one sentence.
class DecoderQuiet
{
public:
    DecoderQuiet()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
#ifdef Q_OS_UNIX
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        if (devNull >= 0)
            ::close(devNull);
#endif
    }
    ~DecoderQuiet()
    {
#ifdef Q_OS_UNIX
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
#endif
    }
    DecoderQuiet(const DecoderQuiet &) = delete;
    DecoderQuiet &operator=(const DecoderQuiet &) = delete;

private:
    int m_saved = -1;
};

PictureFile::LoadResult loadQuietly(const QString &path)
{
    const DecoderQuiet quiet;
    return PictureFile::load(path);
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
        if (a == QLatin1String("--mode") || a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("-o") ? outPath : modeName) = args[++i];
        } else if (a.startsWith(QLatin1String("--mode="))) {
            modeName = a.mid(7);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            inputs << a;
        }
    }

    if (!modeName)
        return usage(QStringLiteral("--mode 8bit or --mode gray is required"));
    int mode = 0;
    if (*modeName == QLatin1String("8bit"))
        mode = ColorReduction::Palette256;
    else if (*modeName == QLatin1String("gray"))
        mode = ColorReduction::Grayscale;
    else
        return usage(QStringLiteral("unknown mode '%1', expected 8bit or gray").arg(*modeName));
    if (inputs.isEmpty())
        return usage(QStringLiteral("the INPUT picture is missing"));
    if (inputs.size() > 1)
        return usage(
            QStringLiteral("only one INPUT picture can be given, not %1").arg(inputs.size()));
    if (!outPath || outPath->isEmpty())
        return usage(QStringLiteral("-o OUT is required"));
    const std::optional<PictureFile::Format> format = PictureFile::formatForExtension(*outPath);
    if (!format)
        return usage(QStringLiteral("OUT must end in .png, .bmp or .jpg"));

    const QString &inPath = inputs.first();
    const PictureFile::LoadResult loaded = loadQuietly(inPath);
    if (!loaded.ok()) {
        if (!loaded.message.isEmpty())
            return failed(loaded.message);
        return failed(QStringLiteral("Cannot open \"%1\": its extension names no picture format "
                                     "that Pixlorn reads (.png, .jpg, .bmp, .ico).")
                          .arg(inPath));
    }

    // PNG and BMP keep the palette picture: same colours, and far cheaper to write than the
    // dithered noise as 24-bit colour.
    QImage reduced = ColorReduction::isIndexed(loaded.picture)
                         ? loaded.picture
                         : ColorReduction::reducedIndexed(loaded.picture, mode);
    if (*format == PictureFile::Format::Jpg)
        reduced = reduced.convertToFormat(QImage::Format_RGB32);
    const PictureFile::SaveResult saved = PictureFile::save(*outPath, *format, reduced);
    if (!saved.ok)
        return failed(saved.message);
    return CliExit::Ok;
}

} // namespace ReduceCommand
