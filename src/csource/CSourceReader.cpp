#include "CSourceReader.h"

#include <QStringView>

#include <climits>
#include <string>
#include <vector>

namespace CSourceReader {

namespace {

// The comments as they read once spaces are removed.
constexpr QStringView ResolutionMarker = u"//Rozdzielczość";
constexpr QStringView PaletteMarker = u"//Liczbabajtówpalety";
constexpr QStringView ValueStart = u"0x";

// Magnitudes stop growing here, so a value with hundreds of digits is simply too large
// rather than a wrapped-around small number.
constexpr quint64 MagnitudeCap = 0xFFFFFFFFu;

// One value as read: its size, capped, and its low byte, exact.
struct Value {
    quint64 magnitude = 0;
    // The last two digits: what a colour byte takes from a value above 0xFF.
    quint8 low = 0;
};

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Hands out the values of one line in order; "0x" with no digits after it is the value 0.
class ValueScanner
{
public:
    explicit ValueScanner(QStringView line) : m_line(line) {}

    bool next(Value &value)
    {
        const qsizetype at = m_line.indexOf(ValueStart, m_pos);
        if (at < 0) {
            m_pos = m_line.size();
            return false;
        }
        value = Value();
        qsizetype i = at + ValueStart.size();
        for (; i < m_line.size(); ++i) {
            const int d = hexDigit(m_line[i].unicode());
            if (d < 0)
                break;
            value.magnitude =
                value.magnitude > (MagnitudeCap >> 4) ? MagnitudeCap : value.magnitude * 16 + d;
            value.low = quint8((value.low << 4) | d);
        }
        m_pos = i;
        return true;
    }

    // The next value, or 0 when the line has no more.
    quint64 nextMagnitude()
    {
        Value v;
        return next(v) ? v.magnitude : 0;
    }

private:
    QStringView m_line;
    qsizetype m_pos = 0;
};

// The text's lines without spaces and TABs, one at a time, so a long text is never copied whole.
class LineReader
{
public:
    explicit LineReader(const QString &text) : m_text(text) {}

    // "\n", "\r\n" and a lone "\r" each end a line.
    bool next(QStringView &line)
    {
        if (m_done)
            return false;
        ++m_number;
        m_buffer.clear();
        const QChar *chars = m_text.constData();
        const qsizetype size = m_text.size();
        while (m_pos < size) {
            const char16_t c = chars[m_pos++].unicode();
            if (c == u'\n')
                break;
            if (c == u'\r') {
                if (m_pos < size && chars[m_pos].unicode() == u'\n')
                    ++m_pos;
                break;
            }
            if (c != u' ' && c != u'\t')
                m_buffer.push_back(c);
        }
        if (m_pos >= size)
            m_done = true;
        line = QStringView(m_buffer.data(), qsizetype(m_buffer.size()));
        return true;
    }

    int number() const { return m_number; }

private:
    const QString &m_text;
    std::u16string m_buffer;
    qsizetype m_pos = 0;
    int m_number = 0;
    bool m_done = false;
};

quint64 twoBytes(ValueScanner &values)
{
    const quint64 low = values.nextMagnitude();
    const quint64 high = values.nextMagnitude();
    return low + 256 * high;
}

// One reading; the two readers differ only in what a data value means.
class Reading
{
public:
    explicit Reading(Reader reader) { m_result.reader = reader; }

    ReadResult run(const QString &text)
    {
        LineReader lines(text);
        QStringView line;
        while (lines.next(line)) {
            if (!line.contains(ValueStart) || !line.contains(u','))
                continue;
            if (line.contains(PaletteMarker)) {
                if (m_result.reader == Reader::Palette)
                    startPalette(line);
                continue;
            }
            if (line.contains(ResolutionMarker)) {
                if (!startPicture(line, lines.number()))
                    break;
                continue;
            }
            if (m_picture.isNull()) {
                stop(End::ValuesBeforeResolution, lines.number(),
                     QStringLiteral("Line %1 holds values before any resolution line, so "
                                    "nothing was drawn.")
                         .arg(lines.number()));
                break;
            }
            readData(line);
        }
        if (m_picture.isNull() && m_result.end == End::Complete)
            m_result.message =
                QStringLiteral("The text has no resolution line (values followed by the comment "
                               "\"// Rozdzielczość\"), so there is nothing to draw.");
        m_result.picture = m_picture;
        m_result.size = m_picture.size();
        return m_result;
    }

private:
    void stop(End end, int line, const QString &message)
    {
        m_result.end = end;
        m_result.stopLine = line;
        m_result.message = message;
    }

    void startPalette(QStringView line)
    {
        ValueScanner values(line);
        const quint64 bytes = twoBytes(values);
        m_result.paletteBytes = int(qMin<quint64>(bytes, INT_MAX));
        // Only the count is taken from the text; entries are stored as their values arrive,
        // so the memory follows the text, not the number.
        m_paletteBytesLeft = 3 * (bytes / 3);
        m_palette.clear();
        m_pending = 0;
    }

    bool startPicture(QStringView line, int lineNumber)
    {
        ValueScanner values(line);
        const quint64 width = twoBytes(values);
        const quint64 height = twoBytes(values);
        if (width == 0 || height == 0 || width > quint64(MaxSide) || height > quint64(MaxSide)) {
            stop(End::SizeRefused, lineNumber,
                 QStringLiteral("Line %1 declares a resolution of %2x%3, but width and height "
                                "must be from 1 to %4, so %5.")
                     .arg(lineNumber)
                     .arg(width)
                     .arg(height)
                     .arg(MaxSide)
                     .arg(m_picture.isNull() ? QStringLiteral("nothing was drawn")
                                             : QStringLiteral("reading stopped there")));
            return false;
        }
        // Release the earlier picture first: only one is ever held.
        m_picture = QImage();
        m_picture = QImage(int(width), int(height), QImage::Format_RGB32);
        if (m_picture.isNull()) {
            stop(End::SizeRefused, lineNumber,
                 QStringLiteral("Line %1 declares a resolution of %2x%3, for which there is no "
                                "memory, so nothing was drawn.")
                     .arg(lineNumber)
                     .arg(width)
                     .arg(height));
            return false;
        }
        m_picture.fill(FillColour);
        m_width = int(width);
        m_height = int(height);
        m_stride = m_picture.bytesPerLine() / int(sizeof(QRgb));
        m_bits = reinterpret_cast<QRgb *>(m_picture.bits());
        m_x = 0;
        m_y = 0;
        m_result.pixelsSet = 0;
        if (m_result.reader == Reader::TrueColor)
            m_pending = 0;
        return true;
    }

    bool filled() const { return m_y >= m_height; }

    // An unset colour leaves the pixel as it is; the position moves on either way.
    void putPixel(const QRgb *colour)
    {
        if (colour) {
            m_bits[qsizetype(m_y) * m_stride + m_x] = *colour;
            ++m_result.pixelsSet;
        }
        if (++m_x == m_width) {
            m_x = 0;
            ++m_y;
        }
    }

    void readData(QStringView line)
    {
        ValueScanner values(line);
        Value v;
        while (values.next(v)) {
            if (m_result.reader == Reader::Palette && m_paletteBytesLeft >= 3) {
                m_component[m_pending++] = v.low;
                if (m_pending == 3) {
                    m_palette.push_back(qRgb(m_component[0], m_component[1], m_component[2]));
                    m_paletteBytesLeft -= 3;
                    m_pending = 0;
                }
                continue;
            }
            // Values past the last row can only be more pixels: the rest of the line is moot.
            if (filled())
                return;
            if (m_result.reader == Reader::Palette) {
                const bool inPalette = v.magnitude < quint64(m_palette.size());
                putPixel(inPalette ? &m_palette[size_t(v.magnitude)] : nullptr);
                continue;
            }
            m_component[m_pending++] = v.low;
            if (m_pending == 3) {
                const QRgb colour = qRgb(m_component[0], m_component[1], m_component[2]);
                putPixel(&colour);
                m_pending = 0;
            }
        }
    }

    ReadResult m_result;
    QImage m_picture;
    QRgb *m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    int m_x = 0;
    int m_y = 0;
    // Values of the colour being read, for a pixel or a palette entry.
    quint8 m_component[3] = {0, 0, 0};
    int m_pending = 0;
    std::vector<QRgb> m_palette;
    quint64 m_paletteBytesLeft = 0;
};

} // namespace

int paletteByteCount(const QString &text)
{
    LineReader lines(text);
    QStringView line;
    while (lines.next(line)) {
        if (line.contains(PaletteMarker)) {
            ValueScanner values(line);
            return int(qMin<quint64>(twoBytes(values), INT_MAX));
        }
    }
    return 0;
}

ReadResult drawFromTrueColorText(const QString &text)
{
    return Reading(Reader::TrueColor).run(text);
}

ReadResult drawFromPaletteText(const QString &text)
{
    return Reading(Reader::Palette).run(text);
}

ReadResult read(const QString &text)
{
    return paletteByteCount(text) != 0 ? drawFromPaletteText(text) : drawFromTrueColorText(text);
}

} // namespace CSourceReader
