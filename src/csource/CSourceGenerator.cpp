#include "CSourceGenerator.h"

#include "csource/ColorReduction.h"

#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <vector>

namespace CSourceGenerator {

namespace {

constexpr int ValuesPerLine = 12;
// "0x" and up to eight hex digits for a 32-bit value, then ", ".
constexpr int MaxValueChars = 2 + 8 + 2;

// "0xHH, " for every byte, so the hot loops copy six bytes instead of formatting.
struct ByteChunks {
    char chunk[256][6];
    ByteChunks()
    {
        static const char digits[] = "0123456789ABCDEF";
        for (int v = 0; v < 256; ++v) {
            char *c = chunk[v];
            c[0] = '0';
            c[1] = 'x';
            c[2] = digits[v >> 4];
            c[3] = digits[v & 15];
            c[4] = ',';
            c[5] = ' ';
        }
    }
};

const ByteChunks &byteChunks()
{
    static const ByteChunks chunks;
    return chunks;
}

// Upper-case hex with at least two digits: 5 is "0x05", 256 is "0x100".
QString hex(uint value)
{
    return QLatin1String("0x") +
           QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Appends the generated lines to one byte buffer with the indent and line end of the caller's
// choice, so the editor's text and the saved text come from the same pass as the lines.
class LineWriter
{
public:
    // valueBytes and lines estimate the size, so the buffer is allocated once.
    LineWriter(const char *indent, const char *eol, qint64 valueBytes, qint64 lines)
        : m_indent(indent), m_indentLen(qsizetype(std::strlen(indent))), m_eol(eol),
          m_eolLen(qsizetype(std::strlen(eol)))
    {
        m_out.resize(qsizetype(valueBytes + lines * (m_indentLen + m_eolLen) + 1024));
        m_base = m_out.data();
    }

    // A header or closing line: its TABs become the indent.
    void line(const QString &text)
    {
        QByteArray bytes = text.toUtf8();
        if (m_indentLen != 1 || *m_indent != '\t')
            bytes.replace('\t', QByteArray(m_indent, m_indentLen));
        ensure(bytes.size() + m_eolLen);
        put(bytes.constData(), bytes.size());
        put(m_eol, m_eolLen);
    }

    void value(uint v)
    {
        if (m_pending == 0) {
            ensure(m_indentLen + ValuesPerLine * MaxValueChars + m_eolLen);
            put(m_indent, m_indentLen);
        }
        if (v < 256) {
            std::memcpy(m_base + m_len, byteChunks().chunk[v], 6);
            m_len += 6;
        } else {
            putWide(v);
        }
        // One comma per value: checking here gives the same breaks as checking after each
        // palette entry, since entries are three values and a pending line starts empty.
        if (++m_pending >= ValuesPerLine)
            endLine();
    }

    // Writes the pending line, if it holds any value.
    void endLine()
    {
        if (m_pending == 0)
            return;
        put(m_eol, m_eolLen);
        m_pending = 0;
    }

    QByteArray take()
    {
        m_out.resize(m_len);
        return std::move(m_out);
    }

private:
    void ensure(qsizetype n)
    {
        if (m_len + n <= m_out.size())
            return;
        m_out.resize(qMax(m_out.size() * 2, m_len + n));
        m_base = m_out.data();
    }
    void put(const char *s, qsizetype n)
    {
        std::memcpy(m_base + m_len, s, size_t(n));
        m_len += n;
    }
    // A palette index above 255: as many digits as it needs.
    void putWide(uint v)
    {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
        } while (v != 0);
        put("0x", 2);
        while (n > 0)
            m_base[m_len++] = digits[--n];
        put(", ", 2);
    }

    const char *m_indent;
    qsizetype m_indentLen;
    const char *m_eol;
    qsizetype m_eolLen;
    QByteArray m_out;
    char *m_base = nullptr;
    qsizetype m_len = 0;
    int m_pending = 0;
};

// The pixels as 24-bit colours: 32-bit formats are read as they are (alpha ignored), anything
// else through a converted copy.
QImage readable(const QImage &bitmap)
{
    if (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)
        return bitmap;
    return bitmap.convertToFormat(QImage::Format_RGB32);
}

QString nameOrDefault(const QString &arrayName)
{
    const QString name = validIdentifier(arrayName);
    return name.isEmpty() ? defaultArrayName() : name;
}

// Compiled as UTF-8: the Polish letters of the comments reach the text unchanged.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QString resolutionLine(int w, int h)
{
    return utf8("\t%1, %2, %3, %4, // Rozdzielczość")
        .arg(hex(uint(w) & 0xFF), hex((uint(w) >> 8) & 0xFF), hex(uint(h) & 0xFF),
             hex((uint(h) >> 8) & 0xFF));
}

QByteArray renderTrueColor(const QImage &bitmap, const QString &arrayName, const char *indent,
                           const char *eol)
{
    const QImage image = readable(bitmap);
    const int w = image.width();
    const int h = image.height();
    const qint64 values = qint64(w) * h * 3;
    const qint64 lines = values / ValuesPerLine + 1;
    LineWriter out(indent, eol, values * 6, lines);

    out.line(utf8("// Rozdzielczość obrazka: %1x%2    True color - 24 bit").arg(w).arg(h));
    out.line(QLatin1String("const uint8_t %1[%2] PROGMEM = {")
                 .arg(nameOrDefault(arrayName))
                 .arg(values + 6));
    out.line(resolutionLine(w, h));
    out.line(utf8("\t0x00, 0x00, // Liczba bajtów palety = 0"));
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            out.value(uint(qRed(c)));
            out.value(uint(qGreen(c)));
            out.value(uint(qBlue(c)));
        }
    }
    out.endLine();
    out.line(QStringLiteral("};"));
    return out.take();
}

QByteArray renderPalette(const QImage &bitmap, const QString &arrayName, const char *indent,
                         const char *eol)
{
    const QImage image = readable(bitmap);
    const int w = image.width();
    const int h = image.height();

    // One scan finds the colours in order of first occurrence and each pixel's index, through a
    // hash: a linear search would make large pictures of many colours quadratic.
    std::vector<QRgb> colours;
    std::vector<quint32> indices(size_t(w) * size_t(h));
    QHash<QRgb, quint32> position;
    QRgb last = 0;
    quint32 lastIndex = 0;
    bool haveLast = false;
    size_t i = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x, ++i) {
            const QRgb c = row[x] & 0xFFFFFFu;
            if (!haveLast || c != last) {
                auto it = position.constFind(c);
                if (it == position.constEnd()) {
                    it = position.insert(c, quint32(colours.size()));
                    colours.push_back(c);
                }
                last = c;
                lastIndex = it.value();
                haveLast = true;
            }
            indices[i] = lastIndex;
        }
    }

    const qint64 n = qint64(colours.size());
    const qint64 pixels = qint64(w) * h;
    const qint64 lines = (pixels + n * 3) / ValuesPerLine + 2;
    const int valueChars = n > 256 ? MaxValueChars : 6;
    LineWriter out(indent, eol, n * 18 + pixels * valueChars, lines);

    out.line(
        utf8("// Rozdzielczość obrazka: %1x%2    8-bit color/256 color palette").arg(w).arg(h));
    out.line(QLatin1String("const uint8_t %1[%2] PROGMEM = {")
                 .arg(nameOrDefault(arrayName))
                 .arg(pixels + 3 * n + 6));
    out.line(resolutionLine(w, h));
    out.line(utf8("\t%1, %2, // Liczba bajtów palety = %3. Liczba kolorów = %4")
                 .arg(hex(uint(3 * n) & 0xFF), hex((uint(3 * n) >> 8) & 0xFF))
                 .arg(3 * n)
                 .arg(n));
    for (const QRgb c : colours) {
        out.value(uint(qRed(c)));
        out.value(uint(qGreen(c)));
        out.value(uint(qBlue(c)));
    }
    out.endLine();
    for (const quint32 index : indices)
        out.value(index);
    out.endLine();
    out.line(QStringLiteral("};"));
    return out.take();
}

QStringList toLines(const QByteArray &text)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The picture each button generates from: the palette modes work on a reduced copy.
QImage prepared(const QImage &picture, Mode mode)
{
    if (mode == Mode::TrueColor)
        return picture;
    QImage copy = picture.copy();
    ColorReduction::reduce(copy, mode == Mode::Palette ? ColorReduction::Palette256
                                                       : ColorReduction::Grayscale);
    return copy;
}

QByteArray render(const QImage &picture, Mode mode, const QString &arrayName, const char *indent,
                  const char *eol)
{
    if (mode == Mode::TrueColor)
        return renderTrueColor(picture, arrayName, indent, eol);
    return renderPalette(prepared(picture, mode), arrayName, indent, eol);
}

// The editor's lines: split at "\n", a CR before it dropped, and no empty line after a final
// line break.
QStringList editorLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

QString joinedWithCrLf(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

} // namespace

QString defaultArrayName()
{
    return QStringLiteral("picture");
}

QString validIdentifier(const QString &name)
{
    QString out;
    const QList<uint> codePoints = name.toUcs4();
    out.reserve(codePoints.size() + 1);
    for (const uint c : codePoints) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        out += keep ? QChar(char16_t(c)) : QLatin1Char('_');
    }
    if (!out.isEmpty() && out.front().isDigit())
        out.prepend(QLatin1Char('_'));
    return out;
}

QString arrayNameForFile(const QString &currentFileName)
{
    if (currentFileName.isEmpty())
        return defaultArrayName();
    QString name = QFileInfo(currentFileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    name = validIdentifier(name);
    return name.isEmpty() ? defaultArrayName() : name;
}

QStringList trueColorLines(const QImage &bitmap, const QString &arrayName)
{
    return toLines(renderTrueColor(bitmap, arrayName, "\t", "\n"));
}

QStringList paletteLines(const QImage &bitmap, const QString &arrayName)
{
    return toLines(renderPalette(bitmap, arrayName, "\t", "\n"));
}

QStringList generateLines(const QImage &picture, Mode mode, const QString &arrayName)
{
    return toLines(render(picture, mode, arrayName, "\t", "\n"));
}

QString editorText(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).replace(QLatin1Char('\t'), QLatin1String("    "));
}

QString generateEditorText(const QImage &picture, Mode mode, const QString &arrayName)
{
    QByteArray text = render(picture, mode, arrayName, "    ", "\n");
    text.chop(1);
    return QString::fromUtf8(text);
}

QString withCrLf(const QString &editorText)
{
    return joinedWithCrLf(editorLines(editorText));
}

QByteArray savedText(const QString &editorText)
{
    return withCrLf(editorText).toUtf8();
}

QString onlyDataText(const QString &editorText)
{
    QString text = editorText;
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    QStringList lines = editorLines(text);
    qsizetype first = 0;
    while (first < lines.size() && !lines.at(first).startsWith(QLatin1String("0x")))
        ++first;
    if (first == lines.size())
        return {};
    lines = lines.mid(first, lines.size() - first - 1);
    return joinedWithCrLf(lines);
}

QByteArray generateSavedText(const QImage &picture, Mode mode, const QString &arrayName)
{
    return render(picture, mode, arrayName, "    ", "\r\n");
}

} // namespace CSourceGenerator
