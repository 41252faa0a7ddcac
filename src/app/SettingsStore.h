#pragma once

#include <QString>

// The per-user store of named settings and window positions: an INI file named after the
// executable, with the program's values at the top level and one group per window.
// Every call opens the file anew, so a value written through one window is seen by all.
//
// Kinds of value: a boolean is stored as a 32-bit "dword", a text as text, an integer as its
// decimal text. A value of another kind than the one asked for reads as the default.
class SettingsStore
{
public:
    // The store of the running executable (its name without extension).
    SettingsStore();
    // A store for the given program name, e.g. "pixlorn".
    explicit SettingsStore(const QString &programName);

    // Full path of the INI file behind this store.
    QString fileName() const;
    QString programName() const { return m_programName; }

    bool readBool(const QString &key, bool def) const;
    QString readText(const QString &key, const QString &def) const;
    int readInt(const QString &key, int def) const;

    bool saveBool(const QString &key, bool value);
    bool saveText(const QString &key, const QString &value);
    bool saveInt(const QString &key, int value);

    // Integer values of a window's group (its position); text converted, else the default.
    int readWindowInt(const QString &window, const QString &key, int def) const;
    bool saveWindowInt(const QString &window, const QString &key, int value);

    // Where stores are kept: the user's configuration folder unless a test redirects it.
    static void setLocationOverride(const QString &folder);
    static QString location();

private:
    QString m_programName;
};
