#pragma once

#include <QString>
#include <QTemporaryDir>

// Points every place the program writes to (settings, documents, assets) into one fresh
// temporary folder, so no test touches the user's real files. One per test object.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString root() const { return m_dir.path(); }
    QString settingsFolder() const;
    QString documentsFolder() const;
    QString assetFolder() const;

    // Removes every stored setting, as on a first start.
    void clearSettings();

private:
    QTemporaryDir m_dir;
};
