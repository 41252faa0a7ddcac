#pragma once

#include "app/SettingsStore.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Remembers its owner window's state, size and position across runs and offers typed reads
// and writes of the program's named settings. Each window that remembers anything owns one,
// named windowSettings.
class WindowSettings : public QObject
{
    Q_OBJECT
public:
    enum TypeIniNameKind { asAppIniName, asCustom };

    // Installs itself on master: every show restores the stored position first.
    explicit WindowSettings(QWidget *master);
    ~WindowSettings() override;

    // Published properties, with the defaults the component starts with.
    bool restoreOnlyPosition = false;
    QString IniFileName = QStringLiteral("[ApplicationExeName.ini]");
    TypeIniNameKind TypeIniName = asAppIniName;
    bool UseRegistry = true;
    bool StartWithWindows = false; // kept for completeness; nothing uses it

    bool read(const QString &key, bool def) const;
    QString read(const QString &key, const QString &def) const;
    QString read(const QString &key, const char *def) const;
    int read(const QString &key, int def) const;

    bool save(const QString &key, bool value);
    bool save(const QString &key, const QString &value);
    bool save(const QString &key, const char *value);
    bool save(const QString &key, int value);

    void savePosition();
    void restorePosition();
    void resetPosition();

    // The owner window's destructor calls this first: saves the position when the window
    // was shown at least once in this run.
    void windowDestroyed();

    // Group of this window's values: its objectName, with "_" and the INI name for asCustom.
    QString appRegKey() const;
    bool positionRead() const { return m_positionRead; }
    bool positionMaySave() const { return m_positionMaySave; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString iniPath() const;

    QPointer<QWidget> m_window;
    SettingsStore m_store;
    bool m_positionRead = false;
    bool m_positionMaySave = false;
};
