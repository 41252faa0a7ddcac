#pragma once

#include "movie/MovieProject.h"
#include "picture/PictureFile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// What every subcommand does the same way: its two kinds of error and writing its result.
namespace Cli {

// Installs the process's Qt message handler, before QGuiApplication exists. What Qt and the
// libraries under it say on their own (libpng's complaints through Qt's image readers,
// QImage's warnings, the platform plugin's notes) is held back, so standard error carries the
// command's one sentence and nothing else. A fatal message, which would abort the process with
// several lines, ends it with one sentence of ours instead: prefixed with command, or with
// "pixlorn-cli" alone when command is empty.
void holdBackLibraryMessages(const QString &command);

// While it lives, what the libraries write straight to standard error, outside Qt's messages,
// goes nowhere: libpng reports a damaged file with a line of its own before Qt's reader gives
// up. The command's sentence comes after, once standard error is back.
class LibraryOutputMuffle
{
public:
    LibraryOutputMuffle();
    ~LibraryOutputMuffle();
    LibraryOutputMuffle(const LibraryOutputMuffle &) = delete;
    LibraryOutputMuffle &operator=(const LibraryOutputMuffle &) = delete;

private:
    int m_saved = -1;
};

// PictureFile::load with the libraries muffled. A picture read from a damaged file (a JPEG that
// ends early) comes back with its warning written as command's warning sentence.
PictureFile::LoadResult loadPicture(const char *command, const QString &path);
// PictureFile::save with the libraries muffled.
PictureFile::SaveResult savePicture(const QString &path, PictureFile::Format format,
                                    const QImage &picture);

// An option given as "--name=value" split into its name and value; any other argument comes back
// as the name with an empty value.
struct OptionParts {
    QString name;
    QString value;
    bool hasValue = false; // the value came with "=", possibly empty
};
OptionParts splitOption(const QString &argument);

// A command's arguments: the options that take a value ("-o OUT", "--name=NAME"), the flags, and
// the plain inputs, in the order given. error holds the usage sentence of a wrong argument (an
// unknown option, a value missing); help is set by --help or -h, which ends the reading.
struct Arguments {
    QHash<QString, QString> values;
    QSet<QString> flags;
    QStringList inputs;
    bool help = false;
    QString error;

    std::optional<QString> value(const QString &option) const
    {
        const auto it = values.constFind(option);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
};
Arguments readArguments(const QStringList &args, const QStringList &valueOptions,
                        const QStringList &flagOptions = {});

// The usage sentence when inputs is not exactly one file, called what ("PROJECT file"); empty
// when it is.
QString oneInputProblem(const QStringList &inputs, const QString &what);

// Wrong usage: "pixlorn-cli COMMAND: SENTENCE; see 'pixlorn-cli COMMAND --help'." on standard
// error (a full stop that ends sentence is dropped); returns the usage exit status.
int usage(const char *command, const QString &sentence);

// The work failed: "pixlorn-cli COMMAND: SENTENCE" on standard error; returns the failure exit
// status.
int failed(const char *command, const QString &sentence);

// The work goes on, but the user should know: "pixlorn-cli COMMAND: warning: SENTENCE" on
// standard error.
void warn(const char *command, const QString &sentence);

// A whole number, as the options that take one read it; false (value untouched) for anything
// else.
bool parseInt(const QString &text, int *value);

// The rows of the Movie Maker project at path, written nowhere; a file that cannot be opened
// gives the error sentence and no rows.
MovieProject::ReadResult readProjectRows(const QString &path);

// A reason from Qt or the system, or fallback when it names none ("Unknown error", empty).
QString reasonOr(const QString &reason, const QString &fallback);

// Whether standard output is a terminal, where raw bytes would only garble the screen.
bool standardOutputIsTerminal();

// Writes bytes to outPath through a temporary file (an existing file stays whole on failure),
// or to standard output without one; what names the bytes in the error sentence.
int writeOutput(const char *command, const QByteArray &bytes, const std::optional<QString> &outPath,
                const QString &what);

} // namespace Cli
