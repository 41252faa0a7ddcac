/*
 * Runs the movie-info command: it checks for a single project argument, reads the project's rows,
 * and prints one tab-separated line per row. The rows are printed before the read result is
 * checked. As a result, a damaged project still lists the rows that were read before the damage
 * and then exits 1 with the error.
 */
#include "MovieInfoCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "movie/MovieProject.h"

#include <QTextStream>

namespace MovieInfoCommand {

namespace {

const char *const HelpText =
    "Usage: pixlorn-cli movie-info PROJECT.mproj\n"
    "\n"
    "Lists the timeline of a Movie Maker project, one line per row, the fields separated by a\n"
    "tab:\n"
    "\n"
    "  enabled       1 when the frame is played, 0 when it is skipped\n"
    "  file name     the name the row's picture gets when the editor opens the project\n"
    "  resolution    width x height, such as 16x16\n"
    "  pause         the pause after the frame in milliseconds, as stored\n"
    "  frame length  the size of the stored display frame in bytes\n"
    "\n"
    "  -h, --help    show this text\n"
    "\n"
    "Nothing is written: the pictures the project holds stay inside it.\n"
    "\n"
    "Exit status: 0 listed, 1 PROJECT could not be opened or is damaged (the rows before the\n"
    "damage are listed, and the message names the byte where reading failed), 2 wrong usage.\n";

// A text from the file as one field of a line: no tab or line break of its own.
QString field(QString text)
{
    // Every control character, including tab and line breaks, and DEL becomes '_', so a name such
    // as "a<tab>b" prints as a_b and cannot split the line into extra fields.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return text;
}

} // namespace

int run(const QStringList &args)
{
    QStringList inputs;
    // The arguments are parsed by hand because the only option is help; any other argument that
    // starts with a dash is refused, while a lone "-" is kept as an input.
    for (const QString &a : args) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1)
            return Cli::usage(Name, QStringLiteral("unknown option '%1'").arg(a));
        inputs << a;
    }
    if (const QString problem = Cli::oneInputProblem(inputs, QStringLiteral("PROJECT file"));
        !problem.isEmpty())
        return Cli::usage(Name, problem);

    const QString &path = inputs.first();
    // The rows are listed before read.ok() is consulted, so a partly read project still shows what
    // was read.
    const MovieProject::ReadResult read = Cli::readProjectRows(path);

    QTextStream out(stdout);
    for (const MovieRow &row : read.rows) {
        out << (row.enabled ? '1' : '0') << '\t' << field(row.fileName) << '\t'
            << field(row.resolution) << '\t' << row.pauseMs << '\t' << row.frame.size() << '\n';
    }
    // The stream is flushed before the failure message, so the listed rows are out before the
    // error is reported.
    out.flush();
    if (!read.ok())
        return Cli::failed(Name, read.error);
    return CliExit::Ok;
}

} // namespace MovieInfoCommand
