/*
 * Reads and writes project files: a little-endian row count, then per row a caption block ("1" for
 * enabled), a sub-item count with length-prefixed sub-items (name, resolution, pause text, source
 * path, display frame), a separator int and the picture bytes, and finally a length-prefixed
 * trailer. parse walks the file through FieldReader, which checks each announced length against
 * the bytes left and records the failure with its byte offset; rows read before a failure are
 * kept. open copies each row's picture into a folder under the data folder, using names made plain
 * and distinct. save builds the whole file in memory and commits it through QSaveFile.
 */
#include "MovieProject.h"

#include "picture/RecentList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <limits>
#include <optional>

namespace MovieProject {

namespace {

// Sub-item indices in the order save writes them; SubItemsWritten is their count, and any further
// sub-items in a file are skipped on read.
constexpr int SubItemFileName = 0;
constexpr int SubItemResolution = 1;
constexpr int SubItemPause = 2;
constexpr int SubItemPath = 3;
constexpr int SubItemFrame = 4;
constexpr int SubItemsWritten = 5;

// The longest name, in characters, that plainFileName and distinctName produce.
constexpr int MaxPlainNameLength = 120;
const char Trailer[] = "xxxx\r\nyyyy\r\n";
// Must equal the length of Trailer without its terminating null, as save appends exactly this many
// bytes.
constexpr qint32 TrailerLength = 12;
// Pictures are copied in pieces of at most 1 MiB, so a large picture is never held whole in
// memory.
constexpr qint64 CopyChunk = 1 << 20;

// A row as the parser found it: the row and where its picture lies in the file.
struct ParsedRow {
    MovieRow row;
    // Where the picture data starts; open seeks back there after the whole file was parsed.
    qint64 pictureOffset = 0;
    qint64 pictureLength = 0;
};

struct ParseResult {
    QList<ParsedRow> rows;
    QString error;
    // -1 when there is no error or the error concerns no particular byte.
    qint64 errorOffset = -1;
};

// Reads the fields of a project file one by one, each checked against what is left of it.
class FieldReader
{
public:
    // Each read method returns false after recording the error; callers stop at the first false.
    FieldReader(QIODevice &device, const QString &displayName)
        : m_device(device), m_displayName(displayName)
    {}

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    qint64 errorOffset() const { return m_errorOffset; }
    qint64 position() const { return m_device.pos(); }
    qint64 left() const { return m_device.size() - m_device.pos(); }

    // A count or length: 4 bytes, never negative.
    bool readLength(qint32 &value, const QString &what)
    {
        if (!readInt(value, what))
            return false;
        // The offset reported is that of the 4 bytes just read, not the position after them.
        if (value < 0)
            return fail(position() - 4, QStringLiteral("%1 is %2").arg(what).arg(value));
        return true;
    }

    bool readInt(qint32 &value, const QString &what)
    {
        const qint64 at = position();
        // With 3 bytes left, a count read reports "the file ends before …" at the current
        // position.
        if (left() < 4)
            return fail(at, QStringLiteral("the file ends before %1").arg(what));
        char bytes[4];
        if (m_device.read(bytes, 4) != 4)
            return failToRead(at);
        value = qFromLittleEndian<qint32>(bytes);
        return true;
    }

    // length bytes, after a length read at lengthOffset.
    bool readBytes(QByteArray &bytes, qint32 length, qint64 lengthOffset, const QString &what)
    {
        // Checked before reading, so an announced length larger than the file never makes read ask
        // for it.
        if (!fits(length, lengthOffset, what))
            return false;
        bytes = m_device.read(length);
        // A short read despite enough bytes left is a device failure, reported where the data
        // starts.
        if (bytes.size() != length)
            return failToRead(lengthOffset + 4);
        return true;
    }

    bool skip(qint32 length, qint64 lengthOffset, const QString &what)
    {
        if (!fits(length, lengthOffset, what))
            return false;
        // Moves past the bytes without reading them; used for pictures and for sub-items beyond
        // the fifth.
        if (!m_device.seek(position() + length))
            return failToRead(position());
        return true;
    }

private:
    bool fits(qint32 length, qint64 lengthOffset, const QString &what)
    {
        // A length of 1000 with 200 bytes left fails at lengthOffset, naming both numbers.
        if (length > left())
            return fail(lengthOffset, QStringLiteral("%1 of %2 bytes is announced, but only %3 "
                                                     "are left")
                                          .arg(what)
                                          .arg(length)
                                          .arg(left()));
        return true;
    }

    // Device read errors are worded as unreadable; fail below words content problems as damage.
    bool failToRead(qint64 at)
    {
        m_error = QStringLiteral("Cannot read the project file \"%1\" at byte %2: %3.")
                      .arg(m_displayName)
                      .arg(at)
                      .arg(m_device.errorString());
        m_errorOffset = at;
        return false;
    }

    bool fail(qint64 at, const QString &reason)
    {
        m_error = QStringLiteral("The project file \"%1\" is damaged at byte %2: %3.")
                      .arg(m_displayName)
                      .arg(at)
                      .arg(reason);
        m_errorOffset = at;
        return false;
    }

    QIODevice &m_device;
    QString m_displayName;
    QString m_error;
    qint64 m_errorOffset = -1;
};

// Parses as 64-bit and bounds to the int range, so "99999999999" gives 2147483647; text that is no
// number gives MinPauseMs. The range MinPauseMs to MaxPauseMs is not applied here.
int storedPause(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return MinPauseMs;
    const qint64 lowest = std::numeric_limits<int>::min();
    const qint64 highest = std::numeric_limits<int>::max();
    return int(qBound(lowest, value, highest));
}

// name, or name with "_2", "_3", ... before its extension, whichever no earlier row took; the
// comparison ignores case, as some file systems do.
QString distinctName(const QString &name, QSet<QString> &taken)
{
    // Example: with "a.png" taken, "A.PNG" becomes "A_2.PNG". The base is shortened so the result
    // stays within MaxPlainNameLength; a name whose only dot is its first character counts as
    // having no extension.
    QString candidate = name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2; taken.contains(candidate.toLower()); ++n) {
        const QString suffix = QStringLiteral("_%1").arg(n);
        candidate =
            base.left(MaxPlainNameLength - suffix.size() - extension.size()) + suffix + extension;
    }
    taken.insert(candidate.toLower());
    return candidate;
}

bool readRow(FieldReader &in, int rowNumber, ParsedRow &parsed)
{
    const QString row = QStringLiteral("row %1").arg(rowNumber);
    qint32 length = 0;
    qint64 at = in.position();
    QByteArray caption;
    if (!in.readLength(length, QStringLiteral("the caption length of %1").arg(row)) ||
        !in.readBytes(caption, length, at, QStringLiteral("a caption of %1").arg(row)))
        return false;
    // Any caption other than "1" gives a disabled row.
    parsed.row.enabled = caption == "1";

    qint32 subItems = 0;
    if (!in.readLength(subItems, QStringLiteral("the sub-item count of %1").arg(row)))
        return false;
    // Sub-items absent from the file stay empty, so a row with fewer than five gets an empty name
    // and resolution and a pause of MinPauseMs.
    QString texts[SubItemsWritten];
    for (qint32 i = 0; i < subItems; ++i) {
        const QString what = QStringLiteral("sub-item %1 of %2").arg(i + 1).arg(row);
        at = in.position();
        if (!in.readLength(length, QStringLiteral("the length of %1").arg(what)))
            return false;
        if (i >= SubItemsWritten) {
            if (!in.skip(length, at, what))
                return false;
            continue;
        }
        QByteArray bytes;
        if (!in.readBytes(bytes, length, at, what))
            return false;
        // The display frame stays raw bytes; the other sub-items are decoded as text.
        if (i == SubItemFrame)
            parsed.row.frame = bytes;
        else
            texts[i] = RecentList::decodeText(bytes);
    }
    // Only the last path component is kept, so a stored name cannot place the picture outside the
    // project folder.
    parsed.row.fileName = plainFileName(texts[SubItemFileName]);
    parsed.row.resolution = texts[SubItemResolution];
    parsed.row.pauseMs = storedPause(texts[SubItemPause]);
    // The stored path (sub-item 3) named the picture where it was taken from; the opened project
    // refers to its own copy instead.
    Q_UNUSED(SubItemPath);

    // The separator's value is read but not checked.
    qint32 separator = 0;
    if (!in.readInt(separator, QStringLiteral("the separator after %1").arg(row)))
        return false;
    at = in.position();
    if (!in.readLength(length, QStringLiteral("the picture length of %1").arg(row)))
        return false;
    // Only the picture's place is recorded here; its bytes are copied later by open.
    parsed.pictureOffset = in.position();
    parsed.pictureLength = length;
    return in.skip(length, at, QStringLiteral("a picture of %1").arg(row));
}

ParseResult parse(QIODevice &device, const QString &displayName)
{
    ParseResult result;
    FieldReader in(device, displayName);
    qint32 rowCount = 0;
    // When the row count cannot be read, no rows are returned and the error stays set.
    if (in.readLength(rowCount, QStringLiteral("the row count"))) {
        QSet<QString> taken;
        // No room is made for rowCount rows up front: each row read takes at least 16 bytes, so the
        // rows kept never outnumber what the file holds.
        for (qint32 i = 0; i < rowCount; ++i) {
            ParsedRow parsed;
            // A failing row ends the loop; the rows before it are kept and the error is returned
            // with them.
            if (!readRow(in, i + 1, parsed))
                break;
            QString name = parsed.row.fileName;
            // A row without a name is given one from its 1-based number, e.g. "picture_3", before
            // de-duplication.
            if (name.isEmpty())
                name = QStringLiteral("picture_%1").arg(i + 1);
            parsed.row.fileName = distinctName(name, taken);
            result.rows.append(parsed);
        }
    }
    // The trailer is looked for only after every row was read; bytes after it are ignored.
    if (!in.failed()) {
        const qint64 at = in.position();
        qint32 trailerLength = 0;
        // The trailer says nothing; it is only checked to be there.
        if (in.readInt(trailerLength, QStringLiteral("the trailer")) && trailerLength > 0)
            in.skip(trailerLength, at, QStringLiteral("a trailer"));
    }
    result.error = in.error();
    result.errorOffset = in.errorOffset();
    return result;
}

// Replaces path by a regular file holding length bytes of source from offset on; never follows
// a link planted at path.
QString writePicture(QIODevice &source, qint64 offset, qint64 length, const QString &path)
{
    const QFileInfo target(path);
    // A zero-length picture leaves no file behind: any existing file at path is removed and
    // nothing is written.
    if (target.isSymLink() || (length == 0 && target.isFile()))
        QFile::remove(path);
    if (length == 0)
        return QString();
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed copy
    // leaves the old file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write the picture \"%1\": %2.")
            .arg(QDir::toNativeSeparators(path), out.errorString());
    if (!source.seek(offset))
        return QStringLiteral("Cannot read the project file at byte %1: %2.")
            .arg(offset)
            .arg(source.errorString());
    for (qint64 done = 0; done < length;) {
        const QByteArray chunk = source.read(qMin(CopyChunk, length - done));
        if (chunk.isEmpty())
            return QStringLiteral("Cannot read the project file at byte %1: %2.")
                .arg(offset + done)
                .arg(source.errorString());
        // After a short write, commit fails and reports the write error.
        if (out.write(chunk) != chunk.size())
            break;
        done += chunk.size();
    }
    if (!out.commit())
        return QStringLiteral("Cannot write the picture \"%1\": %2.")
            .arg(QDir::toNativeSeparators(path), out.errorString());
    return QString();
}

void appendInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

// Writes a 4-byte length before the bytes; a block too long for that length appends nothing and
// returns false.
bool appendBlock(QByteArray &out, const QByteArray &bytes)
{
    if (bytes.size() > std::numeric_limits<qint32>::max())
        return false;
    appendInt(out, qint32(bytes.size()));
    out.append(bytes);
    return true;
}

// The picture file as it lies on disk, or nothing when it is gone, unreadable or too large to
// store.
std::optional<QByteArray> pictureBytes(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read.
    if (!QFileInfo(path).isFile() || file.size() > std::numeric_limits<qint32>::max() ||
        !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

// Only parses; no pictures are copied and picturePath stays unset in the rows.
ReadResult readRows(QIODevice &device, const QString &displayName)
{
    const ParseResult parsed = parse(device, displayName);
    ReadResult result;
    for (const ParsedRow &p : parsed.rows)
        result.rows.append(p.row);
    result.error = parsed.error;
    result.errorOffset = parsed.errorOffset;
    return result;
}

// The first error is kept: a parse error, otherwise the first picture that could not be written.
// Rows parsed before a parse error still get their pictures written. A folder that cannot be
// created returns no rows at all.
ReadResult open(const QString &projectFile, const QString &projectsDataFolder)
{
    ReadResult result;
    const QString shownName = QDir::toNativeSeparators(projectFile);
    QFile file(projectFile);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot open the project file \"%1\": %2.")
                           .arg(shownName, file.errorString());
        return result;
    }
    const ParseResult parsed = parse(file, shownName);
    result.error = parsed.error;
    result.errorOffset = parsed.errorOffset;

    const QString folder = projectFolder(projectsDataFolder, projectFile);
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("Cannot create the project folder \"%1\".")
                           .arg(QDir::toNativeSeparators(folder));
        result.errorOffset = -1;
        return result;
    }
    const QDir dir(folder);
    for (const ParsedRow &p : parsed.rows) {
        MovieRow row = p.row;
        // Names are distinct within the project, so each row writes its own file; a file of the
        // same name from an earlier open is replaced.
        row.picturePath = dir.filePath(row.fileName);
        const QString failure =
            writePicture(file, p.pictureOffset, p.pictureLength, row.picturePath);
        if (!failure.isEmpty() && result.ok()) {
            result.error = failure;
            result.errorOffset = -1;
        }
        result.rows.append(row);
    }
    return result;
}

// Each row's picture is read from picturePath at save time. A row whose picture cannot be read is
// saved with an empty picture and listed in rowsWithoutPicture, and the save still succeeds.
SaveResult save(const QString &projectFile, const QList<MovieRow> &rows)
{
    SaveResult result;
    if (rows.size() > std::numeric_limits<qint32>::max()) {
        result.error = QStringLiteral("A project cannot hold %1 rows.").arg(rows.size());
        return result;
    }
    QByteArray bytes;
    appendInt(bytes, qint32(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const MovieRow &row = rows[i];
        // The blocks follow the order readRow expects, with the display frame as sub-item 4.
        appendBlock(bytes, row.enabled ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
        appendInt(bytes, SubItemsWritten);
        appendBlock(bytes, row.fileName.toUtf8());
        appendBlock(bytes, row.resolution.toUtf8());
        appendBlock(bytes, QByteArray::number(row.pauseMs));
        appendBlock(bytes, row.picturePath.toUtf8());
        // Read before the frame check, whose failure ends the save with no file written.
        const std::optional<QByteArray> picture = pictureBytes(row.picturePath);
        if (!appendBlock(bytes, row.frame)) {
            result.error = QStringLiteral("The display frame of row %1 is too large for a project "
                                          "file.")
                               .arg(i + 1);
            return result;
        }
        // The separator, which readRow reads but does not check.
        appendInt(bytes, 0);
        if (!picture)
            result.rowsWithoutPicture.append(i);
        appendBlock(bytes, picture.value_or(QByteArray()));
    }
    appendInt(bytes, TrailerLength);
    bytes.append(Trailer, TrailerLength);

    QSaveFile out(projectFile);
    // On failure the old file is left untouched, and rowsWithoutPicture is cleared since nothing
    // was saved.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        result.error = QStringLiteral("Cannot write the project file \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(projectFile), out.errorString());
        result.rowsWithoutPicture.clear();
    }
    return result;
}

QString projectFolder(const QString &projectsDataFolder, const QString &projectFile)
{
    // Example: "/x/My Show.mmp" gives the folder "My Show" under projectsDataFolder; a name that
    // becomes empty gives "project".
    QString name = plainFileName(QFileInfo(projectFile).completeBaseName());
    if (name.isEmpty())
        name = QStringLiteral("project");
    return QDir(projectsDataFolder).filePath(name);
}

QString plainFileName(const QString &storedName)
{
    // Both '/' and '\\' count as separators, so "C:\\pics\\a.png" gives "a.png" on any platform.
    const int slash =
        qMax(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
    QString name = storedName.mid(slash + 1);
    for (QChar &c : name) {
        // Control characters, DEL and <>:"|?* each become '_'.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"|?*").contains(c))
            c = QLatin1Char('_');
    }
    if (name.size() > MaxPlainNameLength) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // An extension is kept only when it is at most 16 characters including the dot; a
        // 130-character name ending ".png" becomes its first 116 characters plus ".png".
        const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
        name = name.left(MaxPlainNameLength - extension.size()) + extension;
    }
    // Windows drops trailing dots and spaces, which would turn ".." into the folder itself.
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    // Nor may a name be one of Windows' devices, with or without an extension.
    static const QStringList devices = {
        QStringLiteral("con"),  QStringLiteral("prn"),  QStringLiteral("aux"),
        QStringLiteral("nul"),  QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("com5"),
        QStringLiteral("com6"), QStringLiteral("com7"), QStringLiteral("com8"),
        QStringLiteral("com9"), QStringLiteral("lpt1"), QStringLiteral("lpt2"),
        QStringLiteral("lpt3"), QStringLiteral("lpt4"), QStringLiteral("lpt5"),
        QStringLiteral("lpt6"), QStringLiteral("lpt7"), QStringLiteral("lpt8"),
        QStringLiteral("lpt9")};
    // The part before the first dot is compared, so "con.txt" becomes "_con.txt" and "COM1"
    // becomes "_COM1". A name may end up empty, e.g. "..", and callers then substitute their own.
    if (devices.contains(name.section(QLatin1Char('.'), 0, 0).trimmed().toLower()))
        name.prepend(QLatin1Char('_'));
    return name;
}

int pauseFromText(const QString &typed)
{
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok);
    // Out-of-range or non-numeric text gives MinPauseMs rather than the nearest bound, so a value
    // above MaxPauseMs falls to the minimum.
    return ok && value >= MinPauseMs && value <= MaxPauseMs ? value : MinPauseMs;
}

QString rowsWithoutPictureSentence(const QList<int> &rows)
{
    // Indices are 0-based and shown 1-based: [0, 2, 4] gives "Rows 1, 3 and 5 have no picture
    // file…".
    if (rows.isEmpty())
        return QString();
    QStringList numbers;
    for (int row : rows)
        numbers << QString::number(row + 1);
    if (rows.size() == 1)
        return QStringLiteral("Row %1 has no picture file; it was saved with an empty picture.")
            .arg(numbers.first());
    const QString last = numbers.takeLast();
    return QStringLiteral("Rows %1 and %2 have no picture file; they were saved with an empty "
                          "picture.")
        .arg(numbers.join(QLatin1String(", ")), last);
}

} // namespace MovieProject
