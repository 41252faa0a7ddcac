#include "app/AssetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The assets are compiled into the static core library; a program linking it only sees them
// once their initialiser has run. Q_INIT_RESOURCE must be used outside any namespace.
static void registerAssetResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

const char ResourcePrefix[] = ":/assets/";

QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path)) + QDir::separator();
}

// Each user gets a folder of their own under the shared temporary folder.
QString privateFolderName()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("pixlorn-%1").arg(quint64(::geteuid()));
#else
    QString user = qEnvironmentVariable("USERNAME");
    for (QChar &c : user) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    }
    return QStringLiteral("pixlorn-") + (user.isEmpty() ? QStringLiteral("user") : user);
#endif
}

// Creates path as a folder only its owner may enter, or accepts an existing one that is a real
// folder of the current user, tightened to 0700.
bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Opened without following a link, so the checks and the chmod apply to what is there
    // now and a link swapped in between cannot redirect them.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
#else
    QDir().mkdir(path);
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || !info.isDir())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
#endif
}

bool writeFile(const QString &path, const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    // QSaveFile writes through a link to its target; a link under an asset's name is removed
    // so the asset always lands in the folder itself.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without commit() the temporary file is dropped and the old copy stays whole.
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

} // namespace

namespace AssetStore {

QStringList assetNames()
{
    return {
        QStringLiteral("PEN1_ok.cur"),
        QStringLiteral("text1.cur"),
        QStringLiteral("CrossNew.cur"),
        QStringLiteral("bucket.cur"),
        QStringLiteral("select.cur"),
        QStringLiteral("gradient.cur"),
        QStringLiteral("MovieMaker_MINI_LOGO_8x8.bmp"),
        QStringLiteral("MovieMaker_MINI_LOGO2_8x8.bmp"),
        QStringLiteral("_Quibb_pl_v2_32x8.bmp"),
        QStringLiteral("_Quibb_pl_v2.bmp"),
        QStringLiteral("_Quibb_pl_v2_32x32.bmp"),
        QStringLiteral("_Quibb_pl_v2_64x16.bmp"),
    };
}

QString privateFolderIn(const QString &parent)
{
    if (parent.isEmpty())
        return QString();
    const QString path = QDir(parent).filePath(privateFolderName());
    return makePrivateFolder(path) ? withSeparator(path) : QString();
}

QString assetFolder()
{
    const QString override = folderOverride();
    if (override.isEmpty())
        return privateFolderIn(QDir::tempPath());
    // A test's folder may sit below folders that do not exist yet.
    QDir().mkpath(QFileInfo(QDir::cleanPath(override)).absolutePath());
    return makePrivateFolder(override) ? withSeparator(override) : QString();
}

QStringList writeAssets(const QString &folder)
{
    const QStringList names = assetNames();
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    QStringList failed;
    for (const QString &name : names) {
        if (!writeFile(dir.filePath(name), assetData(name)))
            failed.append(name);
    }
    return failed;
}

QByteArray assetData(const QString &name)
{
    registerAssetResources();
    if (!assetNames().contains(name))
        return QByteArray();
    QFile file(QLatin1String(ResourcePrefix) + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void setFolderOverride(const QString &folder)
{
    folderOverride() = folder;
}

} // namespace AssetStore
