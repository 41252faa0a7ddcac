/*
 * Resolves where the program keeps files: a process-wide override text, when not empty, replaces
 * the system's documents location, and the data folder and a file's folder are built from it with
 * native separators.
 */
#include "app/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &documentsOverride()
{
    // A function-local static, so the override lives for the whole process and starts empty, which
    // means no override.
    static QString folder;
    return folder;
}
} // namespace

namespace UserFolders {

QString documentsFolder()
{
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString userDataDir()
{
    const QString docs = documentsFolder();
    if (docs.isEmpty())
        return QString();
    const QString dir = QDir(docs).filePath(QStringLiteral("Pixlorn"));
    QDir().mkpath(dir);
    return QDir::toNativeSeparators(dir) + QDir::separator();
}

QString tempFolder()
{
    return QDir::tempPath();
}

void setDocumentsOverride(const QString &folder)
{
    documentsOverride() = folder;
}

QString folderOf(const QString &fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()) + QDir::separator();
}

} // namespace UserFolders
