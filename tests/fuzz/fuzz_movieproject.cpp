// Feeds any bytes to the Movie Maker's project reader: no input may crash it or make it hold more
// than the file, every picture name it gives must be a plain, distinct name for the project folder,
// and a failure must name a byte inside the file.
#include "movie/MovieProject.h"

#include <QBuffer>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const MovieProject::ReadResult r = MovieProject::readRows(buffer, QStringLiteral("fuzz.mproj"));

    require(r.ok() == (r.errorOffset < 0), "a damaged file names its byte, a whole one none");
    require(r.errorOffset <= qint64(size), "the byte named lies within the file");
    require(r.ok() || r.error.contains(QStringLiteral("at byte")), "the error names the byte");
    // Each row takes at least 16 bytes of the file, its frame and texts come from it.
    require(qint64(r.rows.size()) * 16 <= qint64(size), "no more rows than the file holds");
    qint64 held = 0;
    QSet<QString> names;
    for (const MovieRow &row : r.rows) {
        held += row.frame.size() + row.resolution.size();
        require(isPlainName(row.fileName), "picture names are plain");
        require(MovieProject::plainFileName(row.fileName) == row.fileName,
                "a plain name stays as it is");
        require(!names.contains(row.fileName.toLower()), "picture names are distinct");
        names.insert(row.fileName.toLower());
        require(row.picturePath.isEmpty(), "listing rows writes no picture");
    }
    require(held <= qint64(size), "no row holds more than the file");

    // The same rule for any text taken as a name.
    const QString asName = MovieProject::plainFileName(QString::fromUtf8(bytes));
    require(asName.isEmpty() || isPlainName(asName), "any text becomes a plain name or none");
    return 0;
}
