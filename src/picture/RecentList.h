#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The list of recently opened picture files, newest first, and its text file.
class RecentList
{
public:
    static constexpr int MaxEntries = 20;

    // How names are compared when deciding that two entries name the same file: ignoring letter
    // case only where the file system does (Windows, macOS), exactly elsewhere.
    static Qt::CaseSensitivity platformNameCase();

    explicit RecentList(Qt::CaseSensitivity nameCase = platformNameCase());

    // Puts name at the top. An entry equal to name exactly is removed first; if an entry still
    // equals name under the name comparison (it differs only in letter case), the list is left
    // as it is. Otherwise entries from the 20th on are dropped and name is inserted at the top,
    // so the list never holds more than MaxEntries after an insertion. Returns whether name was
    // inserted: the caller saves the list then.
    bool add(const QString &name);

    // For a click on an entry: when an entry equals name under the name comparison, it is
    // removed and name is added as by add(). Returns whether the list changed.
    bool moveToTop(const QString &name);

    // Whether an entry equals name under the name comparison.
    bool contains(const QString &name) const;

    const QStringList &entries() const { return m_entries; }
    Qt::CaseSensitivity nameCase() const { return m_nameCase; }

    // Replaces the list with the lines of the file at path, unchanged (no trimming, no limit),
    // one entry per line ended by CR LF or LF. Text that is not valid UTF-8 is read as
    // Windows-1250, as lists written on Windows are. A missing or unreadable file gives an
    // empty list and false; error (if given) then says why.
    bool load(const QString &path, QString *error = nullptr);

    // Writes the list as UTF-8, each entry followed by CR LF, replacing the file only when the
    // whole text is written. On failure returns false and error (if given) says why.
    bool save(const QString &path, QString *error = nullptr) const;

    // Text of a file written either as UTF-8 (with or without a byte order mark) or in the
    // Windows-1250 code page.
    static QString decodeText(const QByteArray &bytes);

private:
    qsizetype indexOf(const QString &name, Qt::CaseSensitivity cs) const;

    QStringList m_entries;
    Qt::CaseSensitivity m_nameCase;
};
