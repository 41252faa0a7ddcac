#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <array>

// The undo history: a ring of 100 saved pictures stepped exactly as the editor's undo/redo.
//
// Editing tools bracket each change with push() before and store() after; undo() and redo()
// hand back a saved picture. The counters follow the editor's HistoryPos / HistoryTop /
// RedoCount: between pushes historyPos() + redoCount() == historyTop(), except after reset(),
// which zeroes the position and the redo count but leaves the top.
class HistoryRing
{
public:
    static constexpr int SlotCount = 100;
    // Edge of the square tiles a slot is cut into; a tile unchanged from the neighbouring slot
    // shares that slot's bytes, so an edit costs only the tiles it touched.
    static constexpr int TileSize = 64;

    // Saves current into the current slot and advances; with the ring full, the oldest state
    // is dropped instead.
    void push(const QImage &current);
    // Saves current (the picture after the change) into the current slot.
    void store(const QImage &current);
    // Steps one state back and puts that picture into *picture. Returns false and leaves
    // *picture untouched when there is nothing to undo.
    bool undo(QImage *picture);
    // Steps one state forward, as undo(). Nothing happens when redoCount() < 1 or
    // redoCount() > historyTop().
    bool redo(QImage *picture);
    // Forgets every state; the slots keep their pictures until they are overwritten.
    void reset();

    int historyPos() const { return m_pos; }
    int historyTop() const { return m_top; }
    int redoCount() const { return m_redoCount; }

    // Bytes the slots hold now: each distinct tile's pixels once, however many slots share it,
    // plus the slots' tile lists.
    qint64 memoryBytes() const;

private:
    // A saved picture: its size and its pixels as packed R, G, B bytes, one QByteArray per
    // tile, tiles row by row. Pictures are opaque, so nothing else needs keeping.
    struct Slot {
        QSize size;
        QList<QByteArray> tiles;
    };

    void save(int index, const QImage &current);
    static QImage restore(const Slot &slot);

    std::array<Slot, SlotCount> m_slots;
    int m_pos = 0;
    int m_top = 0;
    int m_redoCount = 0;
};
