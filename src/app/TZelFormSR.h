#pragma once

#include "app/SettingsStore.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Remembers its owner window's state, size and position across runs and offers typed reads
// and writes of the program's named settings. Each window that remembers anything owns one,
// named ZelFormSR1.
class TZelFormSR : public QObject
{
    Q_OBJECT
public:
    enum TypeIniNameKind { asAppIniName, asCustom };

    // Installs itself on master: every show restores the stored position first.
    explicit TZelFormSR(QWidget *master);
    ~TZelFormSR() override;

    // Published properties, with the defaults the component starts with.
    bool RestoreOnlyPosition = false;
    QString IniFileName = QStringLiteral("[ApplicationExeName.ini]");
    TypeIniNameKind TypeIniName = asAppIniName;
    bool UseRegistry = true;
    bool StartWithWindows = false; // kept for completeness; nothing uses it

    bool ReadRegINI(const QString &key, bool def) const;
    QString ReadRegINI(const QString &key, const QString &def) const;
    QString ReadRegINI(const QString &key, const char *def) const;
    int ReadRegINI(const QString &key, int def) const;

    bool SaveRegINI(const QString &key, bool value);
    bool SaveRegINI(const QString &key, const QString &value);
    bool SaveRegINI(const QString &key, const char *value);
    bool SaveRegINI(const QString &key, int value);

    void SavePos();
    void RestorePos();
    void ResetPos();

    // The owner window's destructor calls this first: saves the position when the window
    // was shown at least once in this run.
    void FormDestroy();

    // Group of this window's values: its objectName, with "_" and the INI name for asCustom.
    QString appRegKey() const;
    bool wasReadPos() const { return bWasReadPos; }
    bool posCanSave() const { return bPosCanSave; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString iniPath() const;

    QPointer<QWidget> FMasterForm;
    SettingsStore m_store;
    bool bWasReadPos = false;
    bool bPosCanSave = false;
};
