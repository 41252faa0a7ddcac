/*
 * Runs the read-c command: QCommandLineParser reads -o and help, and the command then checks for a
 * single INPUT and for an OUT whose extension picks the format. It reads all of INPUT from a file
 * or from standard input and decodes the text. CSourceReader draws the picture from that text, and
 * the command saves it. Usage problems exit with 2 and read, draw or save failures exit with 1.
 * When reading stops part way after something was drawn, the picture is still saved and the reason
 * goes to standard error.
 */
#include "ReadCCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"

#include "csource/CSourceReader.h"
#include "picture/PictureFile.h"
#include "picture/RecentList.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

const char Usage[] = "Usage: pixlorn-cli read-c INPUT -o OUT\n";

const char Help[] =
    "Reads the C array text in INPUT as the C source window's \"Reverse draw picture\" does and\n"
    "writes the picture it draws to OUT. The palette reader runs when the text declares palette\n"
    "bytes, the true-colour reader otherwise; pixels the values do not reach stay red. INPUT\n"
    "may be UTF-8 or Windows-1250 text, or \"-\" for standard input.\n"
    "\n"
    "  -o, --output OUT  the picture to write, required; .png, .bmp or .jpg chooses the format\n"
    "  -h, --help        this text\n"
    "\n"
    "Exit status: 0 written, 1 INPUT cannot be read, its text draws nothing or OUT cannot be\n"
    "written (no file is written then), 2 wrong usage.\n";

int usageError(const QString &sentence)
{
    return Cli::usage(ReadCCommand::Name, sentence);
}

int failure(const QString &sentence)
{
    return Cli::failed(ReadCCommand::Name, sentence);
}

// Paths in messages use the platform's separators inside double quotes, so on Windows
// C:/pics/a.png shows as "C:\pics\a.png".
QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

int ReadCCommand::run(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption outOption({QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                       QStringLiteral("OUT"));
    // Help is a plain option rather than the parser's built-in help, so the text is printed here
    // and run returns its status normally.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({outOption, helpOption});

    // QCommandLineParser treats the first entry as the program name, so the command's name is put
    // in front of args.
    if (!parser.parse(QStringList{QStringLiteral("pixlorn-cli read-c")} + args))
        return usageError(parser.errorText() + QLatin1Char('.'));
    if (parser.isSet(helpOption)) {
        // The help output is the usage line, a blank line, and then the help text.
        QTextStream(stdout) << Usage << "\n" << Help;
        return CliExit::Ok;
    }

    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return usageError(QStringLiteral("INPUT, the C source to read, is missing."));
    if (inputs.size() > 1)
        return usageError(
            QStringLiteral("Only one INPUT is allowed, but %1 were given.").arg(inputs.size()));
    // OUT is required because the picture is never written to standard output.
    if (!parser.isSet(outOption))
        return usageError(QStringLiteral(
            "OUT is required (-o OUT): the picture is never written to standard output."));
    const QString outPath = parser.value(outOption);
    if (outPath.isEmpty())
        return usageError(QStringLiteral("The file name given with -o is empty."));
    // The extension picks the format before anything is read, so a wrong OUT is a usage error (2)
    // and INPUT is never opened.
    const std::optional<PictureFile::Format> format = PictureFile::formatForExtension(outPath);
    if (!format)
        return usageError(
            QStringLiteral("OUT must end in .png, .bmp or .jpg, which chooses its format, but "
                           "%1 does not.")
                .arg(quoted(outPath)));

    const QString input = inputs.first();
    QFile file;
    bool opened;
    // A lone "-" reads standard input through a QFile opened on stdin.
    if (input == QLatin1String("-")) {
        opened = file.open(stdin, QIODevice::ReadOnly);
    } else {
        file.setFileName(input);
        opened = file.open(QIODevice::ReadOnly);
    }
    if (!opened)
        return failure(QStringLiteral("Cannot read %1: %2.")
                           .arg(quoted(input), Cli::reasonOr(file.errorString(),
                                                             QStringLiteral("it cannot be read"))));
    const QByteArray bytes = file.readAll();
    // readAll can stop part way, so the device error is checked afterwards and a short read is not
    // taken as the whole text.
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("Cannot read %1: %2.")
                           .arg(quoted(input), Cli::reasonOr(file.errorString(),
                                                             QStringLiteral("it cannot be read"))));
    file.close();

    // decodeText turns the raw bytes into text, which the help text allows to be UTF-8 or
    // Windows-1250.
    const CSourceReader::ReadResult result = CSourceReader::read(RecentList::decodeText(bytes));
    // When drawn() is false, nothing was drawn: the command exits 1 with the reader's message and
    // writes no file.
    if (!result.drawn())
        return failure(result.message);
    // Drawn, but a later line stopped the reading: the picture is written, the reason told.
    if (!result.message.isEmpty())
        QTextStream(stderr) << "pixlorn-cli " << ReadCCommand::Name << ": " << result.message
                            << "\n";

    // Cli::savePicture gets the format chosen from OUT's extension and the drawn picture.
    const PictureFile::SaveResult saved = Cli::savePicture(outPath, *format, result.picture);
    if (!saved.ok)
        return failure(saved.message);
    return CliExit::Ok;
}
