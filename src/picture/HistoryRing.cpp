#include "picture/HistoryRing.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr int BytesPerPixel = 3;

// The rectangles of a picture's tiles, row by row, the last row and column cut to the picture.
template <typename Visit> void forEachTile(const QSize &size, Visit visit)
{
    const int edge = HistoryRing::TileSize;
    int index = 0;
    for (int y = 0; y < size.height(); y += edge)
        for (int x = 0; x < size.width(); x += edge)
            visit(index++,
                  QRect(x, y, std::min(edge, size.width() - x), std::min(edge, size.height() - y)));
}

QByteArray packTile(const QImage &picture, const QRect &rect)
{
    QByteArray tile(qsizetype(rect.width()) * rect.height() * BytesPerPixel, Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(tile.data());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(picture.constScanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x) {
            *out++ = uchar(qRed(px[x]));
            *out++ = uchar(qGreen(px[x]));
            *out++ = uchar(qBlue(px[x]));
        }
    }
    return tile;
}

bool tileEquals(const QImage &picture, const QRect &rect, const QByteArray &tile)
{
    const auto *in = reinterpret_cast<const uchar *>(tile.constData());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *px = reinterpret_cast<const QRgb *>(picture.constScanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x, in += BytesPerPixel)
            if (qRed(px[x]) != in[0] || qGreen(px[x]) != in[1] || qBlue(px[x]) != in[2])
                return false;
    }
    return true;
}

void unpackTile(const QByteArray &tile, const QRect &rect, QImage &picture)
{
    const auto *in = reinterpret_cast<const uchar *>(tile.constData());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(picture.scanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x, in += BytesPerPixel)
            px[x] = qRgb(in[0], in[1], in[2]);
    }
}

} // namespace

void HistoryRing::push(const QImage &current)
{
    save(m_pos, current);
    if (m_pos < SlotCount - 1) {
        ++m_pos;
        m_top = m_pos;
        m_redoCount = 0;
    } else {
        // The ring is full: the oldest state goes. Slots share their tile lists, so the shift
        // moves no pixels; the last slot keeps its picture until the next store.
        std::copy(m_slots.begin() + 1, m_slots.end(), m_slots.begin());
    }
}

void HistoryRing::store(const QImage &current)
{
    save(m_pos, current);
}

bool HistoryRing::undo(QImage *picture)
{
    Q_ASSERT(picture);
    if (m_pos < 1)
        return false;
    --m_pos;
    *picture = restore(m_slots[m_pos]);
    ++m_redoCount;
    return true;
}

bool HistoryRing::redo(QImage *picture)
{
    Q_ASSERT(picture);
    if (m_redoCount < 1 || m_redoCount > m_top)
        return false;
    // Position plus redo count never exceeds the top, so this stays inside the ring.
    Q_ASSERT(m_pos + 1 < SlotCount);
    ++m_pos;
    *picture = restore(m_slots[m_pos]);
    --m_redoCount;
    return true;
}

void HistoryRing::reset()
{
    m_pos = 0;
    m_redoCount = 0;
}

qint64 HistoryRing::memoryBytes() const
{
    QSet<const void *> seenLists;
    QSet<const void *> seenTiles;
    qint64 bytes = 0;
    for (const Slot &slot : m_slots) {
        if (slot.tiles.isEmpty() || seenLists.contains(slot.tiles.constData()))
            continue;
        seenLists.insert(slot.tiles.constData());
        bytes += slot.tiles.size() * qint64(sizeof(QByteArray));
        for (const QByteArray &tile : slot.tiles) {
            if (seenTiles.contains(tile.constData()))
                continue;
            seenTiles.insert(tile.constData());
            bytes += tile.size();
        }
    }
    return bytes;
}

void HistoryRing::save(int index, const QImage &current)
{
    const QImage picture = current.convertToFormat(QImage::Format_RGB32);

    // An edit usually changes a few tiles; the rest equal the same tile of the slot below (the
    // state before the edit) or of the slot's old picture (a push repeats the last store or the
    // picture undo handed back), and share its bytes. Only slots of the same size line up.
    std::array<const Slot *, 2> neighbours{};
    int neighbourCount = 0;
    for (int i : {index - 1, index})
        if (i >= 0 && i < SlotCount && m_slots[i].size == picture.size())
            neighbours[neighbourCount++] = &m_slots[i];

    Slot slot;
    slot.size = picture.size();
    forEachTile(slot.size, [&](int t, const QRect &rect) {
        for (int n = 0; n < neighbourCount; ++n) {
            if (tileEquals(picture, rect, neighbours[n]->tiles.at(t))) {
                slot.tiles.append(neighbours[n]->tiles.at(t));
                return;
            }
        }
        slot.tiles.append(packTile(picture, rect));
    });
    m_slots[index] = std::move(slot);
}

QImage HistoryRing::restore(const Slot &slot)
{
    if (slot.size.isEmpty())
        return QImage();
    QImage picture(slot.size, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    forEachTile(slot.size,
                [&](int t, const QRect &rect) { unpackTile(slot.tiles.at(t), rect, picture); });
    return picture;
}
