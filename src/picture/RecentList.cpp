#include "picture/RecentList.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>

namespace {

// Windows-1250 (Central European) for the bytes 0x80-0xFF. The five bytes the code page leaves
// unassigned map to the C1 controls of the same value, as Windows itself converts them.
constexpr std::array<char16_t, 128> Cp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

QString fromCp1250(const QByteArray &bytes)
{
    QString text;
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? QChar(b) : QChar(Cp1250High[b - 0x80]);
    }
    return text;
}

} // namespace

Qt::CaseSensitivity RecentList::platformNameCase()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

RecentList::RecentList(Qt::CaseSensitivity nameCase) : m_nameCase(nameCase) {}

qsizetype RecentList::indexOf(const QString &name, Qt::CaseSensitivity cs) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].compare(name, cs) == 0)
            return i;
    return -1;
}

bool RecentList::add(const QString &name)
{
    const qsizetype exact = indexOf(name, Qt::CaseSensitive);
    if (exact >= 0)
        m_entries.removeAt(exact);
    if (indexOf(name, m_nameCase) >= 0)
        return false;
    // Lists are written 20 at most, but a longer file written by hand is cut back here too.
    while (m_entries.size() >= MaxEntries)
        m_entries.removeAt(MaxEntries - 1);
    m_entries.prepend(name);
    return true;
}

bool RecentList::moveToTop(const QString &name)
{
    const qsizetype i = indexOf(name, m_nameCase);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    add(name);
    return true;
}

bool RecentList::contains(const QString &name) const
{
    return indexOf(name, m_nameCase) >= 0;
}

QString RecentList::decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromCp1250(bytes);
    // The decoder keeps a leading byte order mark as U+FEFF; it is not part of the first name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool RecentList::load(const QString &path, QString *error)
{
    m_entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the recent list \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QString text = decodeText(file.readAll());
    if (text.isEmpty())
        return true;
    m_entries = text.split(QLatin1Char('\n'));
    // The text ends with a line break, which leaves nothing after it.
    if (text.endsWith(QLatin1Char('\n')))
        m_entries.removeLast();
    for (QString &line : m_entries)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return true;
}

bool RecentList::save(const QString &path, QString *error) const
{
    QByteArray bytes;
    for (const QString &entry : m_entries) {
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = QStringLiteral("Cannot write the recent list \"%1\": %2.")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
    return ok;
}
