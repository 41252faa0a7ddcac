/*
 * Points the settings, documents and asset stores at folders under m_dir while the object lives,
 * and hands each store an empty path again on destruction.
 */
#include "TestEnvironment.h"

#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    QDir().mkpath(settingsFolder());
    QDir().mkpath(documentsFolder());
    SettingsStore::setLocationOverride(settingsFolder());
    UserFolders::setDocumentsOverride(documentsFolder());
    // The asset path ends with a separator and, unlike the other two, is not created here.
    AssetStore::setFolderOverride(assetFolder());
}

TestEnvironment::~TestEnvironment()
{
    SettingsStore::setLocationOverride(QString());
    UserFolders::setDocumentsOverride(QString());
    AssetStore::setFolderOverride(QString());
}

QString TestEnvironment::settingsFolder() const
{
    return m_dir.filePath(QStringLiteral("config"));
}
QString TestEnvironment::documentsFolder() const
{
    return m_dir.filePath(QStringLiteral("Documents"));
}
QString TestEnvironment::assetFolder() const
{
    return m_dir.filePath(QStringLiteral("assets")) + QDir::separator();
}

void TestEnvironment::clearSettings()
{
    // Deleting and recreating the folder leaves it empty but present for the next write.
    QDir(settingsFolder()).removeRecursively();
    QDir().mkpath(settingsFolder());
}
