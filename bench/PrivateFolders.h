/*
 * Redirects settings, documents and assets into one temporary folder for as long as an instance
 * lives, then passes an empty path to each override on destruction. Benchmarks create it before
 * their windows, so that everything they write lands there.
 */
#pragma once

#include "app/AssetStore.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"

#include <QTemporaryDir>

// Points settings, documents and assets into a temporary folder for the benchmark's life.
struct PrivateFolders {
    QTemporaryDir dir;
    PrivateFolders()
    {
        SettingsStore::setLocationOverride(dir.filePath(QStringLiteral("config")));
        UserFolders::setDocumentsOverride(dir.filePath(QStringLiteral("Documents")));
        // Unlike the other two, the asset folder is passed with a trailing slash.
        AssetStore::setFolderOverride(dir.filePath(QStringLiteral("assets")) + QLatin1Char('/'));
    }
    ~PrivateFolders()
    {
        SettingsStore::setLocationOverride(QString());
        UserFolders::setDocumentsOverride(QString());
        AssetStore::setFolderOverride(QString());
    }
};
