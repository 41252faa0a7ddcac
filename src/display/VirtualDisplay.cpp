/*
 * Plays the receiving end of the display link. feed appends bytes to m_buffer, and parse calls
 * tryMessage from m_start until it must wait. Each call takes a setup command or a frame, waits
 * for more bytes, or drops one byte into the skipped count. A taken message changes m_pixels or
 * m_brightness first and then goes to the listener, with any dropped bytes reported just before it
 * through flushSkipped. idle gives up on a message that never completes, and rendered and writePng
 * turn the pixels into an image of round dots.
 */
#include "VirtualDisplay.h"

#include "DisplayFrame.h"
#include "DisplaySetup.h"

#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline int u16(const uchar *p)
{
    return p[0] | (p[1] << 8);
}

// X and Y travel as two's complement: FF FF is -1.
inline int s16(const uchar *p)
{
    // Reads the same two little-endian bytes as a signed value, so 00 80 gives -32768.
    return int(qint16(quint16(u16(p))));
}

// The header of the 1 x 1 palette frame, whose first two bytes (0A 00) are those of a setup
// command: a frame, not a command, when bytes 6..11 read 1 x 1 with one palette entry.
bool isOnePixelPaletteHeader(const uchar *p)
{
    static const uchar tail[] = {0x01, 0x00, 0x01, 0x00, 0x03, 0x00};
    // The length 10 is what such a frame carries: 1 index byte plus 3 palette bytes plus 6.
    return u16(p) == 10 && std::memcmp(p + 6, tail, sizeof tail) == 0;
}

} // namespace

QString VirtualDisplay::Message::describe() const
{
    switch (kind) {
    case Setup:
        return QStringLiteral("setup: display %1, origin %2, %3 x %4, wiring %5, brightness %6, "
                              "stacked %7%8")
            .arg(idx)
            .arg(org)
            .arg(width)
            .arg(height)
            .arg(wiretype)
            .arg(brightness)
            .arg(stacked ? 1 : 0)
            .arg(sizeApplied ? QString() : QStringLiteral(" (size ignored: the LEDs keep theirs)"));
    case TrueColorFrame:
        return QStringLiteral("frame: true colour, %1 x %2 at (%3, %4), %5 bytes")
            .arg(width)
            .arg(height)
            .arg(x)
            .arg(y)
            .arg(bytes);
    case PaletteFrame:
        return QStringLiteral("frame: palette of %1 colours, %2 x %3 at (%4, %5), %6 bytes")
            .arg(colours)
            .arg(width)
            .arg(height)
            .arg(x)
            .arg(y)
            .arg(bytes);
    case Skipped:
        return QStringLiteral("skipped %1 bytes that are no message").arg(bytes);
    }
    return {};
}

VirtualDisplay::VirtualDisplay() : m_pixels(DefaultWidth, DefaultHeight, QImage::Format_RGB32)
{
    m_pixels.fill(Qt::black);
}

void VirtualDisplay::feed(const char *data, qsizetype size)
{
    if (size <= 0)
        return;
    m_buffer.append(data, size);
    parse();
}

void VirtualDisplay::idle()
{
    // Each pass drops the first byte still held and parses the rest again. pendingBytes falls by
    // at least one each pass, even when parse compacts the buffer and resets m_start, so the loop
    // ends once nothing is held.
    while (pendingBytes() > 0) {
        ++m_start;
        ++m_skipped;
        parse();
    }
    flushSkipped();
    m_buffer.clear();
    m_start = 0;
}

void VirtualDisplay::parse()
{
    // A Drop moves past one byte only, so a real message starting one byte later is still found. A
    // Taken has already moved m_start past itself.
    for (;;) {
        const Verdict v = tryMessage();
        if (v == Verdict::Wait)
            break;
        if (v == Verdict::Drop) {
            ++m_start;
            ++m_skipped;
        }
    }
    // Keep the buffer no larger than the message it may still be waiting for.
    if (m_start > 0 && (m_start >= m_buffer.size() / 2 || m_start > 65536)) {
        // Compacting only once half the buffer is consumed, or more than 64 KiB, keeps the copying
        // rare. With 16 bytes held and m_start at 8 they are removed; at 7 they stay.
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
}

VirtualDisplay::Verdict VirtualDisplay::tryMessage()
{
    const qsizetype avail = m_buffer.size() - m_start;
    if (avail < DisplayFrame::HeaderSize)
        return Verdict::Wait;
    const uchar *p = reinterpret_cast<const uchar *>(m_buffer.constData() + m_start);

    // A one-pixel palette frame starts with the same two bytes as a setup command, so it is ruled
    // out before the bytes are read as a command.
    if (p[0] == DisplaySetup::CommandLow && p[1] == DisplaySetup::CommandHigh &&
        !isOnePixelPaletteHeader(p)) {
        if (avail < DisplaySetup::CommandSize)
            return Verdict::Wait;
        const char *c = reinterpret_cast<const char *>(p);
        // A bad command drops one byte, not CommandSize, so a message starting inside it can still
        // be found.
        if (!DisplaySetup::isCommand(c))
            return Verdict::Drop;
        quint8 bri = 0;
        const DisplayRecord r = DisplaySetup::recordOf(c, &bri);
        Message m;
        m.kind = Message::Setup;
        m.bytes = DisplaySetup::CommandSize;
        m.idx = r.idx;
        m.org = r.org;
        m.width = r.width;
        m.height = r.height;
        m.wiretype = r.wiretype;
        m.brightness = bri;
        m.stacked = r.stacked;
        // Each side must be 1 to MaxSide. A setup of 0 x 16 or 2000 x 8 still sets the brightness
        // but leaves the pixels as they are.
        m.sizeApplied = r.width >= 1 && r.width <= MaxSide && r.height >= 1 && r.height <= MaxSide;
        // The bytes dropped before it are reported while the LEDs still show what they did then.
        flushSkipped();
        m_start += DisplaySetup::CommandSize;
        m_brightness = bri;
        if (m.sizeApplied) {
            m_pixels = QImage(r.width, r.height, QImage::Format_RGB32);
            m_pixels.fill(Qt::black);
        }
        emitMessage(m);
        return Verdict::Taken;
    }

    // Frame header: length at 0, x at 2, y at 4, width at 6, height at 8 and palette bytes at 10,
    // each 16-bit little-endian.
    const int length = u16(p);
    const int w = u16(p + 6);
    const int h = u16(p + 8);
    const int paletteBytes = u16(p + 10);
    // Sides are checked before waiting, so noise claiming a huge frame is dropped at once instead
    // of holding the buffer for bytes that never come.
    if (w < 1 || h < 1 || w > MaxFrameSide || h > MaxFrameSide)
        return Verdict::Drop;
    const qsizetype pixels = qsizetype(w) * h;
    qsizetype total = 0;
    int colours = 0;
    if (paletteBytes == 0) {
        // The length field keeps only 16 bits. A 16 x 16 true-colour frame carries 774; a 256 x
        // 256 one carries (196608 + 6) & 0xFFFF = 6.
        if (length != ((3 * pixels + 6) & 0xFFFF))
            return Verdict::Drop;
        total = DisplayFrame::HeaderSize + 3 * pixels;
    } else {
        // Palette bytes must be whole RGB triples, with at most one colour per pixel. A 4 x 4
        // frame with 2 colours has 6 palette bytes and length 16 + 6 + 6 = 28.
        colours = paletteBytes / 3;
        if (paletteBytes % 3 != 0 || colours > pixels ||
            length != ((pixels + paletteBytes + 6) & 0xFFFF))
            return Verdict::Drop;
        total = DisplayFrame::HeaderSize + paletteBytes + pixels;
    }
    if (avail < total)
        return Verdict::Wait;

    // Every colour of the palette is used and every index names one: anything else is noise that
    // happened to look like a header.
    if (paletteBytes != 0 && colours < 256) {
        const uchar *idx = p + DisplayFrame::HeaderSize + paletteBytes;
        if (std::any_of(idx, idx + pixels, [colours](uchar i) { return i >= colours; }))
            return Verdict::Drop;
    }
    // Dropped bytes are reported before drawing, so the listener sees the pixels as they were when
    // those bytes were dropped.
    flushSkipped();
    const int x = s16(p + 2);
    const int y = s16(p + 4);
    if (paletteBytes == 0)
        drawTrueColor(p + DisplayFrame::HeaderSize, x, y, w, h);
    else
        drawPalette(p + DisplayFrame::HeaderSize, x, y, w, h, colours);
    Message m;
    m.kind = paletteBytes == 0 ? Message::TrueColorFrame : Message::PaletteFrame;
    m.bytes = total;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.colours = colours;
    m_start += total;
    emitMessage(m);
    return Verdict::Taken;
}

void VirtualDisplay::flushSkipped()
{
    if (m_skipped == 0)
        return;
    Message m;
    m.kind = Message::Skipped;
    m.bytes = m_skipped;
    m_skipped = 0;
    if (m_listener)
        m_listener(m);
}

void VirtualDisplay::emitMessage(const Message &m)
{
    if (m_listener)
        m_listener(m);
}

void VirtualDisplay::drawTrueColor(const uchar *src, int x, int y, int w, int h)
{
    // Clipped to the LEDs: with x = -2 and w = 5 on a 16-wide image, columns 0..2 are drawn from
    // frame columns 2..4.
    const int x0 = std::max(0, x), x1 = std::min(m_pixels.width(), x + w);
    const int y0 = std::max(0, y), y1 = std::min(m_pixels.height(), y + h);
    for (int row = y0; row < y1; ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(m_pixels.scanLine(row));
        const uchar *s = src + 3 * (qsizetype(row - y) * w + (x0 - x));
        for (int col = x0; col < x1; ++col, s += 3)
            line[col] = qRgb(s[0], s[1], s[2]);
    }
}

void VirtualDisplay::drawPalette(const uchar *src, int x, int y, int w, int h, int colours)
{
    const uchar *palette = src;
    const uchar *indices = src + 3 * colours;
    const int x0 = std::max(0, x), x1 = std::min(m_pixels.width(), x + w);
    const int y0 = std::max(0, y), y1 = std::min(m_pixels.height(), y + h);
    for (int row = y0; row < y1; ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(m_pixels.scanLine(row));
        const uchar *s = indices + qsizetype(row - y) * w + (x0 - x);
        for (int col = x0; col < x1; ++col, ++s) {
            // With more than 256 colours an index carries the low byte of the position only,
            // so it can name the first 256 entries alone.
            const uchar *c = palette + 3 * int(*s);
            line[col] = qRgb(c[0], c[1], c[2]);
        }
    }
}

QImage VirtualDisplay::rendered(int scale) const
{
    if (scale <= 1)
        return m_pixels;
    const int w = m_pixels.width();
    const int h = m_pixels.height();
    QImage out(w * scale, h * scale, QImage::Format_RGB32);
    out.fill(Qt::black);
    // LEDs look brighter than their duty cycle: the eye's response is roughly a 2.2 power law.
    const double level = std::pow(std::clamp(m_brightness, 0, 100) / 100.0, 1 / 2.2);
    // This is the gap round each dot. Scale 4 gives 0.5 and a 3-wide dot; scale 20 gives 2 and a
    // 16-wide dot.
    const double margin = std::max(0.5, scale * 0.1);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(m_pixels.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            const QRgb c = line[col];
            if ((c & 0xFFFFFF) == 0)
                continue;
            painter.setBrush(QColor(int(qRed(c) * level + 0.5), int(qGreen(c) * level + 0.5),
                                    int(qBlue(c) * level + 0.5)));
            painter.drawEllipse(QRectF(col * scale + margin, row * scale + margin,
                                       scale - 2 * margin, scale - 2 * margin));
        }
    }
    return out;
}

bool VirtualDisplay::writePng(const QString &path, int scale, QString *error) const
{
    QSaveFile file(path);
    // The target is replaced only on commit, after the PNG was written whole. On any failure an
    // existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !rendered(scale).save(&file, "PNG") || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}
