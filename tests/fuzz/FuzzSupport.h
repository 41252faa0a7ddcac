#pragma once

// What the fuzz targets share: a broken promise stops the run with its sentence, even where the
// libraries' own printing is silenced, and a folder for files, in memory where the system has a
// memory file system, so that the fsync of a save does not make each input wait for the disk.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace FuzzSupport {

// The standard error the process started with, kept before libFuzzer's -close_fd_mask=2 sends
// the libraries' own printing (libpng reports every damaged picture there) to /dev/null.
inline std::FILE *const reportStream = [] {
    const int fd = dup(2);
    std::FILE *stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
    return stream ? stream : stderr;
}();

inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(reportStream, "broken: %s\n", what);
        std::fflush(reportStream);
        std::abort();
    }
}

// Qt's warnings about damaged data would flood the fuzzer's output and slow it down.
inline void dropQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// The run's folder, made by the first call under that call's name and removed when the run ends.
inline const QTemporaryDir &scratchFolder(const QString &name)
{
    static const QTemporaryDir folder([&name] {
        const QFileInfo memory(QStringLiteral("/dev/shm"));
        const QString parent =
            memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
        return parent + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
    }());
    require(folder.isValid(), "a temporary folder for the run's files");
    return folder;
}

} // namespace FuzzSupport
