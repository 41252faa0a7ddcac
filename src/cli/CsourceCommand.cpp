/*
 * Implements the csource subcommand. It parses the options with QCommandLineParser and checks
 * every usage rule before the picture is read. It then loads INPUT through Cli::loadPicture and
 * passes picture, mode and array name to CSourceGenerator::generateSavedText. The resulting bytes
 * go to standard output, or with -o through a QSaveFile, so OUT is replaced only once all of it
 * was written. Each early exit returns through usageError for wrong usage or through failure for
 * unreadable input and unwritable output.
 */
#include "CsourceCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"

#include "csource/CSourceGenerator.h"
#include "picture/PictureFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

const char Usage[] = "Usage: pixlorn-cli csource [--mode true|palette|gray] [--name NAME] INPUT "
                     "[-o OUT]\n";

const char Help[] =
    "Writes INPUT as the C source that the C source window's \"Save as\" writes: one PROGMEM\n"
    "byte array with the resolution, the palette length, the palette and the pixels, lines\n"
    "indented by four spaces and ended by CR LF, in UTF-8.\n"
    "\n"
    "  --mode true|palette|gray  \"True color\" (the default), \"256 palette\" or \"Grayscale\"\n"
    "  --name NAME               the array name; by default INPUT's file name without its\n"
    "                            extension. Either is made a valid C identifier.\n"
    "  -o, --output OUT          the file to write; standard output without it\n"
    "  -h, --help                this text\n"
    "\n"
    "Exit status: 0 written, 1 the picture cannot be read or OUT cannot be written, 2 wrong "
    "usage.\n";

// Reports a usage problem under this command's name and returns the status that Cli::usage gives
// for it.
int usageError(const QString &sentence)
{
    return Cli::usage(CsourceCommand::Name, sentence);
}

int failure(const QString &sentence)
{
    return Cli::failed(CsourceCommand::Name, sentence);
}

// Wraps a path in double quotes with the platform's separators, so on Windows a message shows
// C:\pics\a.png rather than C:/pics/a.png.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// True only when fwrite took every byte and the flush succeeded. A short write or a closed pipe is
// therefore reported as a failure instead of exiting 0 with truncated C source.
bool writeStdout(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
               size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

} // namespace

int CsourceCommand::run(const QStringList &args)
{
    QCommandLineParser parser;
    // The default value "true" means that without --mode the true-color branch below is taken.
    const QCommandLineOption modeOption(QStringLiteral("mode"), QString(), QStringLiteral("MODE"),
                                        QStringLiteral("true"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption outOption(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                       QString(), QStringLiteral("OUT"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({modeOption, nameOption, outOption, helpOption});

    // QCommandLineParser treats the first element as the program name, so one is prepended;
    // without it the first real argument would be swallowed.
    if (!parser.parse(QStringList{QStringLiteral("pixlorn-cli csource")} + args))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << Usage << "\n" << Help;
        return CliExit::Ok;
    }

    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return usageError(QStringLiteral("INPUT, the picture to convert, is missing"));
    if (inputs.size() > 1)
        return usageError(
            QStringLiteral("Only one INPUT is allowed, but %1 were given").arg(inputs.size()));

    // Any other word is a usage error, found before the picture is read.
    CSourceGenerator::Mode mode;
    const QString modeName = parser.value(modeOption);
    if (modeName == QLatin1String("true"))
        mode = CSourceGenerator::Mode::TrueColor;
    else if (modeName == QLatin1String("palette"))
        mode = CSourceGenerator::Mode::Palette;
    else if (modeName == QLatin1String("gray"))
        mode = CSourceGenerator::Mode::Grayscale;
    else
        return usageError(
            QStringLiteral("Unknown mode \"%1\" (use true, palette or gray)").arg(modeName));

    QString arrayName;
    if (parser.isSet(nameOption)) {
        // The given name is made a C identifier first; only a result that comes out empty is
        // refused, so --name "" is a usage error.
        arrayName = CSourceGenerator::validIdentifier(parser.value(nameOption));
        if (arrayName.isEmpty())
            return usageError(QStringLiteral("The array name given with --name is empty"));
    }
    // -o "" still counts as set, so an empty value is caught here rather than being handed to
    // QSaveFile.
    if (parser.isSet(outOption) && parser.value(outOption).isEmpty())
        return usageError(QStringLiteral("The file name given with -o is empty"));

    const QString input = inputs.first();
    const PictureFile::LoadResult loaded = Cli::loadPicture(CsourceCommand::Name, input);
    // An unknown extension gets its own sentence naming the readable formats; every other load
    // failure reuses the loader's message.
    if (loaded.status == PictureFile::LoadStatus::UnknownExtension)
        return failure(QStringLiteral("Cannot open %1: its extension is not one of the picture "
                                      "formats read (.png, .jpg, .ico, .bmp).")
                           .arg(quoted(input)));
    if (!loaded.ok())
        return failure(loaded.message);
    // Without --name, the array is named after INPUT's path, only after the picture has loaded.
    if (arrayName.isEmpty())
        arrayName = CSourceGenerator::arrayNameForFile(input);

    const QByteArray text = CSourceGenerator::generateSavedText(loaded.picture, mode, arrayName);

    if (!parser.isSet(outOption)) {
        if (!writeStdout(text))
            return failure(QStringLiteral("Cannot write to standard output."));
        return CliExit::Ok;
    }
    const QString outPath = parser.value(outOption);
    // QSaveFile writes to a temporary file and replaces OUT only on commit. If open, the length
    // check or commit fails, OUT keeps its earlier contents, and Cli::reasonOr is given a fixed
    // phrase to use beside errorString.
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return failure(
            QStringLiteral("Cannot write %1: %2.")
                .arg(quoted(outPath), Cli::reasonOr(file.errorString(),
                                                    QStringLiteral("the file system refused it"))));
    return CliExit::Ok;
}
