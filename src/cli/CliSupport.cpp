#include "CliSupport.h"

#include "CliCommand.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace Cli {

OptionParts splitOption(const QString &argument)
{
    const int eq = int(argument.indexOf(QLatin1Char('=')));
    if (argument.startsWith(QLatin1String("--")) && eq > 0)
        return {argument.left(eq), argument.mid(eq + 1), true};
    return {argument, QString(), false};
}

int usage(const char *command, const QString &sentence)
{
    QTextStream(stderr) << "pixlorn-cli " << command << ": " << sentence << "; see 'pixlorn-cli "
                        << command << " --help'.\n";
    return CliExit::Usage;
}

int failed(const QString &sentence)
{
    QTextStream(stderr) << sentence << "\n";
    return CliExit::Failed;
}

int writeOutput(const QByteArray &bytes, const std::optional<QString> &outPath, const QString &what)
{
    if (!outPath) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !out.flush())
            return failed(QStringLiteral("Cannot write the %1 to standard output.").arg(what));
        return CliExit::Ok;
    }
    QSaveFile out(*outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failed(QStringLiteral("Cannot write \"%1\": %2.").arg(*outPath, out.errorString()));
    return CliExit::Ok;
}

} // namespace Cli
