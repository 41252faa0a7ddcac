#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

// A boolean keeps the .reg-file notation of a 32-bit value, so that the kind survives in a
// format that only knows text. A text that would look like one of our markers gets "sz:" in
// front; plain texts (almost all of them) stay readable in the file.
const QLatin1String kDwordPrefix("dword:");
const QLatin1String kTextPrefix("sz:");
constexpr int kDwordDigits = 8;

QString &locationOverride()
{
    static QString folder;
    return folder;
}

// One stored value as the store sees it: a 32-bit value, a text, or nothing usable.
struct StoredValue {
    enum Kind { Absent, Dword, Text };
    Kind kind = Absent;
    quint32 dword = 0;
    QString text;
};

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Anything QSettings hands back that is not a plain string (a list from unquoted commas, an
// @ByteArray, an @Variant) was not written by us and counts as absent, as does a dword whose
// digits are not exactly eight hex digits (a truncated line, for one).
StoredValue decode(const QVariant &raw)
{
    StoredValue value;
    if (!raw.isValid() || raw.typeId() != QMetaType::QString)
        return value;
    const QString stored = raw.toString();
    if (stored.startsWith(kDwordPrefix)) {
        const QStringView digits = QStringView(stored).mid(kDwordPrefix.size());
        if (digits.size() != kDwordDigits)
            return value;
        quint32 number = 0;
        for (const QChar c : digits) {
            const int d = hexDigitValue(c);
            if (d < 0)
                return value;
            number = number * 16 + quint32(d);
        }
        value.kind = StoredValue::Dword;
        value.dword = number;
        return value;
    }
    value.kind = StoredValue::Text;
    value.text = stored.startsWith(kTextPrefix) ? stored.mid(kTextPrefix.size()) : stored;
    return value;
}

QString encodeText(const QString &text)
{
    if (text.startsWith(kDwordPrefix) || text.startsWith(kTextPrefix))
        return kTextPrefix + text;
    return text;
}

QString encodeDword(quint32 number)
{
    return kDwordPrefix + QStringLiteral("%1").arg(number, kDwordDigits, 16, QLatin1Char('0'));
}

bool textToInt(const StoredValue &value, int *result)
{
    if (value.kind != StoredValue::Text)
        return false;
    bool ok = false;
    const int number = value.text.trimmed().toInt(&ok, 10);
    if (ok)
        *result = number;
    return ok;
}

// Reading never writes: a QSettings that only reads does not sync anything back on
// destruction, so a damaged file stays as it is until the next save.
StoredValue readValue(const QString &file, const QString &group, const QString &key)
{
    QSettings settings(file, QSettings::IniFormat);
    if (!group.isEmpty())
        settings.beginGroup(group);
    return decode(settings.value(key));
}

// QSettings keeps the first error it met; a FormatError from parsing a damaged file does not
// stop the write (the parsable part is written back with the new value), so only an access
// error means the value did not reach the disk.
bool writeValue(const QString &file, const QString &group, const QString &key,
                const QString &stored)
{
    QSettings settings(file, QSettings::IniFormat);
    if (!group.isEmpty())
        settings.beginGroup(group);
    settings.setValue(key, stored);
    settings.sync();
    return settings.status() != QSettings::AccessError;
}

} // namespace

SettingsStore::SettingsStore()
{
    if (QCoreApplication::instance())
        m_programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (m_programName.isEmpty())
        m_programName = QStringLiteral("pixlorn");
}

SettingsStore::SettingsStore(const QString &programName) : m_programName(programName) {}

QString SettingsStore::fileName() const
{
    return QDir(location()).filePath(m_programName + QStringLiteral(".ini"));
}

bool SettingsStore::readBool(const QString &key, bool def) const
{
    if (key.isEmpty())
        return def;
    const StoredValue value = readValue(fileName(), QString(), key);
    return value.kind == StoredValue::Dword ? value.dword != 0 : def;
}

QString SettingsStore::readText(const QString &key, const QString &def) const
{
    if (key.isEmpty())
        return def;
    const StoredValue value = readValue(fileName(), QString(), key);
    return value.kind == StoredValue::Text ? value.text : def;
}

int SettingsStore::readInt(const QString &key, int def) const
{
    if (key.isEmpty())
        return def;
    int number = def;
    return textToInt(readValue(fileName(), QString(), key), &number) ? number : def;
}

bool SettingsStore::saveBool(const QString &key, bool value)
{
    if (key.isEmpty())
        return false;
    return writeValue(fileName(), QString(), key, encodeDword(value ? 1 : 0));
}

bool SettingsStore::saveText(const QString &key, const QString &value)
{
    if (key.isEmpty())
        return false;
    return writeValue(fileName(), QString(), key, encodeText(value));
}

bool SettingsStore::saveInt(const QString &key, int value)
{
    if (key.isEmpty())
        return false;
    return writeValue(fileName(), QString(), key, QString::number(value));
}

// An empty window name would land the position values among the program's own values.
int SettingsStore::readWindowInt(const QString &window, const QString &key, int def) const
{
    if (window.isEmpty() || key.isEmpty())
        return def;
    int number = def;
    return textToInt(readValue(fileName(), window, key), &number) ? number : def;
}

bool SettingsStore::saveWindowInt(const QString &window, const QString &key, int value)
{
    if (window.isEmpty() || key.isEmpty())
        return false;
    return writeValue(fileName(), window, key, QString::number(value));
}

void SettingsStore::setLocationOverride(const QString &folder)
{
    locationOverride() = folder;
}

QString SettingsStore::location()
{
    if (!locationOverride().isEmpty())
        return locationOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
