/*
 * Gives the subcommands one way to use standard error. A Qt message handler drops non-fatal
 * messages and turns a fatal one into a single prefixed sentence before ending the process; its
 * state is one mutex-guarded static that holdBackLibraryMessages fills. LibraryOutputMuffle points
 * descriptor 2 at /dev/null for its lifetime and wraps picture loading and saving. A small reader
 * sorts arguments into valued options, flags and inputs, and helpers print usage, failure and
 * warning lines and write results to standard output or through a temporary file.
 */
#include "CliSupport.h"

#include "CliCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Cli {

namespace {

// What the message handler knows: the command to name and the window system's first complaint
// while the application starts, which says why a platform plugin could not start far better
// than Qt's fatal message does.
struct HeldMessages {
    // Guards both texts, since any thread that logs runs the handler.
    QMutex lock;
    QString command;
    QString windowSystem;
};

HeldMessages &held()
{
    static HeldMessages instance;
    return instance;
}

QString withoutFullStop(QString sentence)
{
    sentence = sentence.trimmed();
    // Every trailing full stop goes, so "Gone.." becomes "Gone" and the callers' own final "." is
    // not doubled.
    while (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence;
}

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    HeldMessages &h = held();
    QMutexLocker locker(&h.lock);
    // Non-fatal messages are dropped; only the first qt.qpa message while the application is still
    // starting is kept for the fatal case.
    if (type != QtFatalMsg) {
        // Comparing six characters matches "qt.qpa" and every category under it, such as
        // "qt.qpa.xcb".
        if (QCoreApplication::startingUp() && context.category &&
            qstrncmp(context.category, "qt.qpa", 6) == 0 && h.windowSystem.isEmpty())
            h.windowSystem = message;
        return;
    }
    // Qt would abort after this with a core dump and several lines of its own.
    QString sentence;
    if (QCoreApplication::startingUp() && !h.windowSystem.isEmpty()) {
        sentence = QStringLiteral("Qt cannot start its window system: %1.")
                       .arg(withoutFullStop(h.windowSystem));
    } else {
        // Keeps the first line cut before the first ". ": "No display. Aborting." gives "No
        // display"; with end 0 a line starting with ". " stays whole.
        QString first = message.section(QLatin1Char('\n'), 0, 0);
        const int end = int(first.indexOf(QLatin1String(". ")));
        if (end > 0)
            first.truncate(end);
        sentence = QStringLiteral("Qt cannot go on: %1.").arg(withoutFullStop(first));
    }
    const QString prefix = h.command.isEmpty() ? QStringLiteral("pixlorn-cli: ")
                                               : QStringLiteral("pixlorn-cli %1: ").arg(h.command);
    const QByteArray line = (prefix + sentence + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    // _Exit ends the process at once, without atexit handlers or static destructors, so Qt never
    // reaches its abort; that is why stderr was flushed just before.
    std::_Exit(CliExit::Failed);
}

} // namespace

void holdBackLibraryMessages(const QString &command)
{
    {
        // The command is stored before the handler goes in, so the first message the handler sees
        // already finds it.
        QMutexLocker locker(&held().lock);
        held().command = command;
    }
    qInstallMessageHandler(onQtMessage);
}

LibraryOutputMuffle::LibraryOutputMuffle()
{
#ifdef Q_OS_UNIX
    // Text still buffered for stderr is flushed first, so it reaches the real stream instead of
    // /dev/null.
    std::fflush(stderr);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0)
        return;
    // The real stderr is copied to a new descriptor first, and redirected only when the copy
    // worked, so the destructor can always put it back; if /dev/null cannot be opened, m_saved
    // stays -1 and nothing changes.
    m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_saved >= 0)
        ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
#endif
}

LibraryOutputMuffle::~LibraryOutputMuffle()
{
#ifdef Q_OS_UNIX
    // Nothing was redirected, so there is nothing to restore.
    if (m_saved < 0)
        return;
    // Text buffered during the muffle is flushed into /dev/null, not into the restored stream.
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
#endif
}

PictureFile::LoadResult loadPicture(const char *command, const QString &path)
{
    PictureFile::LoadResult loaded;
    {
        // Scoped so the muffle ends before warn() writes; inside it the warning would vanish too.
        const LibraryOutputMuffle muffle;
        loaded = PictureFile::load(path);
    }
    if (loaded.ok() && !loaded.warning.isEmpty())
        warn(command,
             QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(path), loaded.warning));
    return loaded;
}

PictureFile::SaveResult savePicture(const QString &path, PictureFile::Format format,
                                    const QImage &picture)
{
    const LibraryOutputMuffle muffle;
    return PictureFile::save(path, format, picture);
}

OptionParts splitOption(const QString &argument)
{
    const int eq = int(argument.indexOf(QLatin1Char('=')));
    // Only "--" options split on "=": "-o=x" stays whole, and "--size=" gives the name "--size",
    // an empty value and hasValue true.
    if (argument.startsWith(QLatin1String("--")) && eq > 0)
        return {argument.left(eq), argument.mid(eq + 1), true};
    return {argument, QString(), false};
}

Arguments readArguments(const QStringList &args, const QStringList &valueOptions,
                        const QStringList &flagOptions)
{
    Arguments read;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Help stops the reading at once; arguments after it are never looked at, even wrong ones.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            read.help = true;
            return read;
        }
        auto [option, value, hasValue] = splitOption(a);
        // Matched on the name part, so "--out=f" and "--out f" both give values["--out"] = "f"; a
        // repeated option keeps its last value.
        if (valueOptions.contains(option)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    read.error = QStringLiteral("%1 needs a value").arg(option);
                    return read;
                }
                // The next argument becomes the value even when it starts with "-".
                value = args[++i];
            }
            read.values.insert(option, value);
        } else if (flagOptions.contains(a)) {
            read.flags.insert(a);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            read.error = QStringLiteral("unknown option '%1'").arg(a);
            return read;
        } else {
            read.inputs << a;
        }
    }
    return read;
}

QString oneInputProblem(const QStringList &inputs, const QString &what)
{
    if (inputs.isEmpty())
        return QStringLiteral("the %1 is missing").arg(what);
    if (inputs.size() > 1)
        return QStringLiteral("only one %1 can be given, not %2").arg(what).arg(inputs.size());
    return QString();
}

int usage(const char *command, const QString &sentence)
{
    QTextStream(stderr) << "pixlorn-cli " << command << ": " << withoutFullStop(sentence)
                        << "; see 'pixlorn-cli " << command << " --help'.\n";
    return CliExit::Usage;
}

int failed(const char *command, const QString &sentence)
{
    QTextStream(stderr) << "pixlorn-cli " << command << ": " << sentence.trimmed() << "\n";
    return CliExit::Failed;
}

void warn(const char *command, const QString &sentence)
{
    QTextStream(stderr) << "pixlorn-cli " << command << ": warning: " << sentence.trimmed() << "\n";
}

bool parseInt(const QString &text, int *value)
{
    bool ok = false;
    // Text that does not fit an int fails as well, so value keeps what it held.
    const int v = text.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

MovieProject::ReadResult readProjectRows(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // The file's own error text becomes the sentence; readRows gets the native-separator path to
    // name in its messages.
    if (!file.open(QIODevice::ReadOnly)) {
        MovieProject::ReadResult failed;
        failed.error = QStringLiteral("Cannot open the project file \"%1\": %2.")
                           .arg(shown, file.errorString());
        return failed;
    }
    return MovieProject::readRows(file, shown);
}

QString reasonOr(const QString &reason, const QString &fallback)
{
    const QString r = withoutFullStop(reason);
    // The untranslated "Unknown error" and its translation in the QIODevice context both count as
    // no reason.
    if (r.isEmpty() || r.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0 ||
        r == QCoreApplication::translate("QIODevice", "Unknown error"))
        return fallback;
    return r;
}

bool standardOutputIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDOUT_FILENO) == 1;
#else
    return false;
#endif
}

int writeOutput(const char *command, const QByteArray &bytes, const std::optional<QString> &outPath,
                const QString &what)
{
    if (!outPath) {
        QFile out;
        // Wraps the C stdout stream; a short write or a failed flush counts as failure.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !out.flush())
            return failed(command,
                          QStringLiteral("Cannot write the %1 to standard output.").arg(what));
        return CliExit::Ok;
    }
    QSaveFile out(*outPath);
    // QSaveFile writes to a temporary file and replaces the target only on commit; on any failure
    // the target is untouched and the temporary is discarded when out is destroyed.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failed(command,
                      QStringLiteral("Cannot write \"%1\": %2.")
                          .arg(*outPath, reasonOr(out.errorString(),
                                                  QStringLiteral("the file system refused it"))));
    return CliExit::Ok;
}

} // namespace Cli
