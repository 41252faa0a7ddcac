#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What every subcommand does the same way: its two kinds of error and writing its result.
namespace Cli {

// An option given as "--name=value" split into its name and value; any other argument comes back
// as the name with an empty value.
struct OptionParts {
    QString name;
    QString value;
    bool hasValue = false; // the value came with "=", possibly empty
};
OptionParts splitOption(const QString &argument);

// Wrong usage: "pixlorn-cli COMMAND: SENTENCE; see 'pixlorn-cli COMMAND --help'." on standard
// error; returns the usage exit status.
int usage(const char *command, const QString &sentence);

// The work failed: the sentence alone on standard error; returns the failure exit status.
int failed(const QString &sentence);

// Writes bytes to outPath through a temporary file (an existing file stays whole on failure),
// or to standard output without one; what names the bytes in the error sentence.
int writeOutput(const QByteArray &bytes, const std::optional<QString> &outPath,
                const QString &what);

} // namespace Cli
