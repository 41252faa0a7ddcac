// Protects undo and redo: the stepping of the 100-slot ring, exact pictures and sizes handed
// back, and a history that stores only what edits changed.
#include "picture/HistoryRing.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Builds a fully opaque RGB32 picture whose pixels depend only on the seed, so the same seed
// always rebuilds the same picture. Each pixel takes the low 24 bits of one generated number, with
// alpha forced to 0xff.
QImage randomPicture(QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // In RGB32 each pixel is one 32-bit QRgb, so a scanline can be written as an array of
        // width pixels instead of calling setPixel for each one.
        auto *px = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            px[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return picture;
}

// A copy of picture with one rectangle filled: what a pen, line or bucket fill leaves behind.
QImage withRect(const QImage &picture, const QRect &rect, QRgb colour)
{
    // copy() gives the result its own pixel buffer, so setPixel below never reaches the caller's
    // picture.
    QImage after = picture.copy();
    // Clipping lets callers pass rectangles that run past the edge. For example, on 16x16 the
    // rectangle (5, 15, 3, 2) keeps only row 15, columns 5 to 7.
    const QRect clipped = rect & after.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            after.setPixel(x, y, colour);
    return after;
}

// Empty when both pictures have the same size and the same RGB in every pixel; otherwise what
// differs first.
QString differences(const QImage &actual, const QImage &expected)
{
    // Sizes are checked first, because the row and pixel loops below assume both pictures have the
    // same dimensions.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Converting both pictures to RGB32 lets palette, ARGB32 and RGB888 pictures be compared row
    // by row. Only the width * 4 pixel bytes of each row go to memcmp.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    bool rowsEqual = true;
    for (int y = 0; y < a.height() && rowsEqual; ++y)
        rowsEqual = memcmp(a.constScanLine(y), e.constScanLine(y), size_t(a.width()) * 4) == 0;
    if (rowsEqual)
        return QString();
    // This slower scan runs only after some row differed, to name the first differing pixel. It
    // compares red, green and blue and ignores alpha.
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (qRgb(qRed(actual.pixel(x, y)), qGreen(actual.pixel(x, y)),
                     qBlue(actual.pixel(x, y))) != qRgb(qRed(expected.pixel(x, y)),
                                                        qGreen(expected.pixel(x, y)),
                                                        qBlue(expected.pixel(x, y))))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y) & 0xffffffu, 6, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y) & 0xffffffu, 6, 16, QLatin1Char('0'));
    // Reached when the row bytes differed but every pixel's RGB agreed, so such pictures count as
    // equal.
    return QString();
}

// The do/while(false) wrapper makes the macro a single statement. QVERIFY2 returns from the
// enclosing function, so a failure ends the test slot that expands the macro.
#define COMPARE_PICTURE(actual, expected)                                                          \
    do {                                                                                           \
        const QString diff = differences((actual), (expected));                                    \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                \
    } while (false)

// One edit as the editor brackets it: save, change, save the result.
void edit(HistoryRing &ring, QImage &picture, const QImage &after)
{
    // The push saves the picture as it was before the change. Going by the model below, the push
    // then moves to the next slot, and store writes the result there so that a later redo can
    // return it.
    ring.push(picture);
    picture = after;
    ring.store(picture);
}

// A sequence of pictures, each one small rectangle on from the one before; states[0] is the
// picture before any edit.
QList<QImage> editSequence(const QImage &start, int edits)
{
    // states[n] is the picture after n edits.
    QList<QImage> states{start};
    const QSize size = start.size();
    for (int n = 1; n <= edits; ++n) {
        // For n = 1 on 16x16 this is (7, 5, 3, 2) in colour qRgb(1, 254, 37). Because the colour
        // changes with n, consecutive states differ.
        const QRect rect((n * 7) % size.width(), (n * 5) % size.height(), 3, 2);
        states.append(withRect(states.last(), rect, qRgb(n, 255 - n, (n * 37) % 256)));
    }
    return states;
}

// The same stepping on whole picture copies, written as plainly as possible; the ring must
// agree with it in every result.
struct ReferenceRing {
    // saved holds whole picture copies, one per slot. pos is the current slot, top is the slot the
    // last push reached, and redoCount is how far redo may still step forward.
    QList<QImage> saved = QList<QImage>(HistoryRing::SlotCount);
    int pos = 0;
    int top = 0;
    int redoCount = 0;

    void push(const QImage &picture)
    {
        saved[pos] = picture.copy();
        // Below the last slot, a push advances pos and drops any redo. At the last slot, pos stays
        // put: the oldest picture is removed and the newest is duplicated at the end, so store can
        // overwrite the top. After 100 edits, slots 0 to 99 hold states[1] to states[99] and then
        // states[100].
        if (pos < HistoryRing::SlotCount - 1) {
            ++pos;
            top = pos;
            redoCount = 0;
        } else {
            saved.removeFirst();
            saved.append(saved.last());
        }
    }
    void store(const QImage &picture) { saved[pos] = picture.copy(); }
    // Undo steps back one slot and hands back a copy. At slot 0 it refuses and leaves the caller's
    // picture untouched.
    bool undo(QImage *picture)
    {
        if (pos < 1)
            return false;
        --pos;
        *picture = saved[pos].copy();
        ++redoCount;
        return true;
    }
    bool redo(QImage *picture)
    {
        // Redo refuses unless something was undone since the last push, and it never steps past
        // top.
        if (redoCount < 1 || redoCount > top)
            return false;
        ++pos;
        *picture = saved[pos].copy();
        --redoCount;
        return true;
    }
    // Reset clears pos and redoCount but keeps top and the slot pictures, just as the ring keeps
    // historyTop after reset.
    void reset()
    {
        pos = 0;
        redoCount = 0;
    }
};

// The invariant is pos + redoCount == top. For example, after 3 edits and 2 undos: 1 + 2 == 3.
// Failed checks here return only from this helper, so the caller must look at currentTestFailed.
void checkInvariant(const HistoryRing &ring)
{
    QVERIFY(ring.historyPos() >= 0 && ring.historyPos() < HistoryRing::SlotCount);
    QCOMPARE(ring.historyPos() + ring.redoCount(), ring.historyTop());
}

} // namespace

// QtTest runs each private slot as a test in declaration order. A slot whose name ends in _data
// supplies the rows for the slot of the same name without the suffix.
class TestHistoryRing : public QObject
{
    Q_OBJECT

private slots:
    void freshRingHasNothingToUndoOrRedo();
    void hundredEditsKeepNinetyNineUndoSteps_data();
    void hundredEditsKeepNinetyNineUndoSteps();
    void newEditAfterUndoDropsRedo();
    void undoRestoresSize_data();
    void undoRestoresSize();
    void resetForgetsStatesThoughSlotsHoldPictures();
    void redoWalksForwardToLatest();
    void countersKeepInvariantBetweenPushes();
    void picturesArePixelExact_data();
    void picturesArePixelExact();
    void editOfOneBitIsKept_data();
    void editOfOneBitIsKept();
    void savedPictureIsACopy();
    void returnedPictureIsIndependent();
    void otherFormatsKeepTheirColours_data();
    void otherFormatsKeepTheirColours();
    void matchesReferenceModel_data();
    void matchesReferenceModel();
    void smallEditsStoreOnlyWhatChanged();
};

// A fresh ring has no history, so undo and redo both fail. The unchanged buffer address then shows
// that neither call replaced the picture.
void TestHistoryRing::freshRingHasNothingToUndoOrRedo()
{
    HistoryRing ring;
    const QImage sentinel = randomPicture(QSize(4, 3), 1);
    QImage picture = sentinel;
    QVERIFY(!ring.undo(&picture));
    QVERIFY(!ring.redo(&picture));
    QCOMPARE(picture.constBits(), sentinel.constBits());
    QCOMPARE(ring.historyPos(), 0);
    QCOMPARE(ring.historyTop(), 0);
    QCOMPARE(ring.redoCount(), 0);
}

void TestHistoryRing::hundredEditsKeepNinetyNineUndoSteps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("16x16") << QSize(16, 16);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// Sizes run from a single pixel to 1280x1024, so the stepping is checked on tiny and large
// pictures alike.
void TestHistoryRing::hundredEditsKeepNinetyNineUndoSteps()
{
    QFETCH(QSize, size);
    const QList<QImage> states = editSequence(randomPicture(size, 2), 100);
    HistoryRing ring;
    QImage picture = states[0];
    // The hundredth push finds pos at the last slot, so the slots shift and states[0] drops out.
    // This leaves 99 undo steps, ending at states[1].
    for (int n = 1; n <= 100; ++n)
        edit(ring, picture, states[n]);
    QCOMPARE(ring.historyPos(), 99);
    QCOMPARE(ring.historyTop(), 99);
    QCOMPARE(ring.redoCount(), 0);

    // The full ring dropped the picture from before the first edit: undo stops at the first.
    for (int step = 1; step <= 99; ++step) {
        QVERIFY2(ring.undo(&picture), qPrintable(QStringLiteral("undo %1").arg(step)));
        COMPARE_PICTURE(picture, states[100 - step]);
    }
    QVERIFY(!ring.undo(&picture));
    COMPARE_PICTURE(picture, states[1]);
    QCOMPARE(ring.historyPos(), 0);
    QCOMPARE(ring.redoCount(), 99);
}

// Three edits and then two undos leave pos at 1 and redoCount at 2.
void TestHistoryRing::newEditAfterUndoDropsRedo()
{
    const QList<QImage> states = editSequence(randomPicture(QSize(16, 16), 3), 3);
    HistoryRing ring;
    QImage picture = states[0];
    for (int n = 1; n <= 3; ++n)
        edit(ring, picture, states[n]);
    QVERIFY(ring.undo(&picture));
    QVERIFY(ring.undo(&picture));
    QCOMPARE(ring.redoCount(), 2);

    const QImage branch = withRect(picture, QRect(0, 0, 5, 5), qRgb(1, 2, 3));
    // The push saves states[1] at slot 1 and moves to slot 2. The store then writes the branch
    // there, so top becomes 2 and the two undone states can no longer be redone.
    edit(ring, picture, branch);
    QCOMPARE(ring.historyPos(), 2);
    QCOMPARE(ring.historyTop(), 2);
    QCOMPARE(ring.redoCount(), 0);
    QVERIFY(!ring.redo(&picture));
    COMPARE_PICTURE(picture, branch);

    // Undo walks the new branch, not the dropped states.
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, states[1]);
    QVERIFY(ring.redo(&picture));
    COMPARE_PICTURE(picture, branch);
}

void TestHistoryRing::undoRestoresSize_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::newRow("doubled 16x16") << QSize(16, 16) << QSize(32, 32);
    QTest::newRow("halved 1280x1024") << QSize(1280, 1024) << QSize(640, 512);
    QTest::newRow("1x1 to 64x8") << QSize(1, 1) << QSize(64, 8);
    QTest::newRow("across a tile edge") << QSize(64, 64) << QSize(65, 63);
    QTest::newRow("same area, turned") << QSize(64, 16) << QSize(16, 64);
}

// The rows grow, shrink, cross 64 pixels (the tile step the memory bound assumes) and swap width
// for height at the same area. Undo must therefore bring back the exact dimensions, not just the
// pixel count.
void TestHistoryRing::undoRestoresSize()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    const QImage small = randomPicture(before, 4);
    const QImage large = randomPicture(after, 5);
    HistoryRing ring;
    QImage picture = small;
    edit(ring, picture, large);

    QVERIFY(ring.undo(&picture));
    QCOMPARE(picture.size(), before);
    COMPARE_PICTURE(picture, small);
    QVERIFY(ring.redo(&picture));
    QCOMPARE(picture.size(), after);
    COMPARE_PICTURE(picture, large);
}

// After reset the ring reports pos 0 and no redo, yet it keeps top and memory. A picture opened
// now must not be undone back into the old states.
void TestHistoryRing::resetForgetsStatesThoughSlotsHoldPictures()
{
    const QList<QImage> states = editSequence(randomPicture(QSize(16, 16), 6), 5);
    HistoryRing ring;
    QImage picture = states[0];
    for (int n = 1; n <= 5; ++n)
        edit(ring, picture, states[n]);
    QVERIFY(ring.undo(&picture));
    QVERIFY(ring.undo(&picture));

    ring.reset();
    QCOMPARE(ring.historyPos(), 0);
    QCOMPARE(ring.redoCount(), 0);
    QCOMPARE(ring.historyTop(), 5);
    QVERIFY(ring.memoryBytes() > 0);
    const QImage opened = randomPicture(QSize(8, 8), 7);
    picture = opened;
    QVERIFY(!ring.undo(&picture));
    QVERIFY(!ring.redo(&picture));
    QCOMPARE(picture.constBits(), opened.constBits());

    // The history starts again from the first slot.
    const QImage drawn = withRect(opened, QRect(1, 1, 2, 2), qRgb(9, 9, 9));
    // The first edit after reset saves the opened picture in slot 0 and the drawing in slot 1. One
    // undo therefore reaches the opened picture, and a second undo fails.
    edit(ring, picture, drawn);
    QCOMPARE(ring.historyPos(), 1);
    QCOMPARE(ring.historyTop(), 1);
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, opened);
    QVERIFY(!ring.undo(&picture));
}

// After ten undos back to states[0], each redo returns the next state and lowers redoCount by one,
// until redo refuses at states[10].
void TestHistoryRing::redoWalksForwardToLatest()
{
    const QList<QImage> states = editSequence(randomPicture(QSize(70, 40), 8), 10);
    HistoryRing ring;
    QImage picture = states[0];
    for (int n = 1; n <= 10; ++n)
        edit(ring, picture, states[n]);
    for (int n = 9; n >= 0; --n) {
        QVERIFY(ring.undo(&picture));
        COMPARE_PICTURE(picture, states[n]);
    }
    for (int n = 1; n <= 10; ++n) {
        QVERIFY2(ring.redo(&picture), qPrintable(QStringLiteral("redo %1").arg(n)));
        COMPARE_PICTURE(picture, states[n]);
        QCOMPARE(ring.redoCount(), 10 - n);
    }
    QVERIFY(!ring.redo(&picture));
    COMPARE_PICTURE(picture, states[10]);
}

void TestHistoryRing::countersKeepInvariantBetweenPushes()
{
    QRandomGenerator random(9);
    HistoryRing ring;
    QImage picture = randomPicture(QSize(8, 8), 10);
    for (int step = 0; step < 2000; ++step) {
        // bounded(10) splits the operations 5 : 3 : 1 : 1. Values 0 to 4 edit, 5 to 7 undo, 8
        // redoes and 9 resets.
        const int op = int(random.bounded(10));
        if (op < 5) {
            edit(ring, picture,
                 withRect(picture, QRect(step % 8, 0, 1, 1), qRgb(step % 256, 0, 0)));
        } else if (op < 8) {
            const int before = ring.historyPos();
            const bool undone = ring.undo(&picture);
            // Undo must succeed exactly when pos was above 0.
            QCOMPARE(undone, before > 0);
        } else if (op < 9) {
            ring.redo(&picture);
        } else {
            const int top = ring.historyTop();
            ring.reset();
            QCOMPARE(ring.historyPos(), 0);
            QCOMPARE(ring.redoCount(), 0);
            QCOMPARE(ring.historyTop(), top);
            // Until the next push the invariant is suspended; make one at once.
            edit(ring, picture, picture);
        }
        checkInvariant(ring);
        // The helper's QVERIFY/QCOMPARE return only from the helper. This check stops the slot and
        // names the step and operation.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("after step %1 (op %2)").arg(step).arg(op)));
    }
}

// 63x65 does not divide evenly into 64-pixel steps in either direction.
void TestHistoryRing::picturesArePixelExact_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1x1") << QSize(1, 1);
    QTest::newRow("16x16") << QSize(16, 16);
    QTest::newRow("63x65") << QSize(63, 65);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
}

// Two unrelated random pictures differ in almost every pixel, so undo has to bring back the whole
// first picture.
void TestHistoryRing::picturesArePixelExact()
{
    QFETCH(QSize, size);
    const QImage first = randomPicture(size, 11);
    const QImage second = randomPicture(size, 12);
    HistoryRing ring;
    QImage picture = first;
    edit(ring, picture, second);
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, first);
    QVERIFY(ring.redo(&picture));
    COMPARE_PICTURE(picture, second);
}

void TestHistoryRing::editOfOneBitIsKept_data()
{
    QTest::addColumn<QRgb>("flip");
    QTest::addColumn<QPoint>("where");
    // The rows flip single bits: the lowest bit of red, green or blue, and bit 7 of blue. They are
    // placed at the first pixel, inside the picture, at the last pixel of 130x70, and at x 64, the
    // start of the second 64-wide column.
    QTest::newRow("red, first tile") << QRgb(0x010000) << QPoint(0, 0);
    QTest::newRow("green, inner tile") << QRgb(0x000100) << QPoint(70, 65);
    QTest::newRow("blue, last pixel") << QRgb(0x000001) << QPoint(129, 69);
    QTest::newRow("blue, high bit") << QRgb(0x000080) << QPoint(64, 0);
}

// An edit too small to see must still not be mistaken for no change.
void TestHistoryRing::editOfOneBitIsKept()
{
    QFETCH(QRgb, flip);
    QFETCH(QPoint, where);
    const QImage before = randomPicture(QSize(130, 70), 18);
    QImage after = before.copy();
    // XOR with one bit changes exactly one bit of one pixel.
    after.setPixel(where, before.pixel(where) ^ flip);
    HistoryRing ring;
    QImage picture = before;
    edit(ring, picture, after);
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, before);
    QVERIFY(ring.redo(&picture));
    COMPARE_PICTURE(picture, after);
}

void TestHistoryRing::savedPictureIsACopy()
{
    // The editor draws into the same picture it pushed; a picture over the caller's own buffer
    // makes any kept reference show.
    const QImage original = randomPicture(QSize(20, 10), 13);
    QByteArray buffer(original.sizeInBytes(), Qt::Uninitialized);
    memcpy(buffer.data(), original.constBits(), size_t(buffer.size()));
    // A QImage built over an existing buffer uses that memory without copying it. The QByteArray
    // therefore holds the picture's pixels, laid out like the original.
    QImage picture(reinterpret_cast<uchar *>(buffer.data()), 20, 10, original.bytesPerLine(),
                   QImage::Format_RGB32);
    HistoryRing ring;
    ring.push(picture);
    // The memset changes the pixels behind the picture without any QImage call that could detach
    // it. Undo can only return the original if the push had already copied the pixels.
    memset(buffer.data(), 0x55, size_t(buffer.size()));
    ring.store(picture);
    const QImage drawn = picture.copy();

    QImage restored;
    QVERIFY(ring.undo(&restored));
    COMPARE_PICTURE(restored, original);
    QVERIFY(ring.redo(&restored));
    COMPARE_PICTURE(restored, drawn);
}

// Filling the returned picture after each undo and redo must leave the ring's slots alone. The
// later undo and redo still return first and second.
void TestHistoryRing::returnedPictureIsIndependent()
{
    const QImage first = randomPicture(QSize(16, 16), 14);
    const QImage second = randomPicture(QSize(16, 16), 15);
    HistoryRing ring;
    QImage picture = first;
    edit(ring, picture, second);
    QVERIFY(ring.undo(&picture));
    picture.fill(qRgb(1, 2, 3));
    QVERIFY(ring.redo(&picture));
    picture.fill(qRgb(4, 5, 6));
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, first);
    QVERIFY(ring.redo(&picture));
    COMPARE_PICTURE(picture, second);
}

void TestHistoryRing::otherFormatsKeepTheirColours_data()
{
    QTest::addColumn<QImage>("picture");
    const QImage rgb = randomPicture(QSize(9, 7), 16);
    QImage palette(9, 7, QImage::Format_Indexed8);
    // The palette picture cycles through three colour-table entries by (x + y) % 3. differences
    // compares after converting to RGB32, so undo may return any format as long as the colours
    // match.
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(1, 2, 250)});
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            palette.setPixel(x, y, uint((x + y) % 3));
    QTest::newRow("palette") << palette;
    QTest::newRow("ARGB32") << rgb.convertToFormat(QImage::Format_ARGB32);
    QTest::newRow("RGB888") << rgb.convertToFormat(QImage::Format_RGB888);
}

void TestHistoryRing::otherFormatsKeepTheirColours()
{
    QFETCH(QImage, picture);
    const QImage original = picture;
    HistoryRing ring;
    edit(ring, picture, randomPicture(picture.size(), 17));
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, original);
}

void TestHistoryRing::matchesReferenceModel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("editPercent");
    QTest::addColumn<int>("resetPercent");
    // The columns are the picture size, the generator seed, the number of steps, the percentage of
    // edits and the percentage of resets.
    QTest::newRow("1280x1024") << QSize(1280, 1024) << 21u << 400 << 55 << 3;
    QTest::newRow("130x70, uneven tiles") << QSize(130, 70) << 22u << 1500 << 55 << 3;
    // Mostly edits and no resets, so the ring fills and shifts while undo, redo and
    // replacements without a push go on at its top.
    QTest::newRow("64x16 LED, full ring") << QSize(64, 16) << 23u << 1500 << 75 << 0;
    QTest::newRow("1280x1024, full ring") << QSize(1280, 1024) << 24u << 300 << 80 << 0;
}

// Random edits (rectangles of a colour or of noise, size changes, whole-picture changes, edits
// that change nothing), undos, redos, resets and pictures replaced without a push, checked step
// by step against whole copies.
void TestHistoryRing::matchesReferenceModel()
{
    QFETCH(QSize, size);
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, editPercent);
    QFETCH(int, resetPercent);
    // What is left after edits and resets goes to undo, redo and replacement as 5 : 3 : 2.
    const int rest = 100 - editPercent - resetPercent;
    // With 55 % edits and 3 % resets, rest is 42. undoBelow is 55 + 21 = 76, redoBelow is 76 + 12
    // = 88 and replaceBelow is 97. Ops 0 to 54 edit, 55 to 75 undo, 76 to 87 redo, 88 to 96
    // replace and 97 to 99 reset.
    const int undoBelow = editPercent + rest * 5 / 10;
    const int redoBelow = undoBelow + rest * 3 / 10;
    const int replaceBelow = 100 - resetPercent;
    QRandomGenerator random(seed);
    // The limit is raised to at least 1, so a side of one or two pixels gives width / 3 == 0 and
    // still draws 0.
    const auto below = [&](int limit) { return int(random.bounded(std::max(limit, 1))); };
    const auto randomRect = [&](const QSize &in) {
        const int w = 1 + below(in.width() / 3);
        const int h = 1 + below(in.height() / 3);
        // The origin lies inside the picture, but the width and height reach up to a third of it,
        // so the rectangle may run past the right or bottom edge. withRect and the clip below trim
        // it.
        return QRect(below(in.width()), below(in.height()), w, h);
    };

    HistoryRing ring;
    ReferenceRing model;
    QImage picture = randomPicture(size, seed);
    QImage modelPicture = picture;
    for (int step = 0; step < steps; ++step) {
        const int op = below(100);
        const QString where = QStringLiteral("step %1, op %2").arg(step).arg(op);
        if (op < editPercent) {
            QImage after;
            // Out of 20 kinds: 12 colour rectangles, 4 noise rectangles, 1 resize, 1 inversion and
            // 2 edits that change nothing.
            const int kind = below(20);
            if (kind < 12) {
                after =
                    withRect(picture, randomRect(picture.size()), random.generate() | 0xff000000u);
            } else if (kind < 16) {
                // Clipping first makes the noise exactly the size of the visible part.
                const QRect rect = randomRect(picture.size()) & picture.rect();
                after = picture.copy();
                const QImage noise = randomPicture(rect.size(), random.generate());
                for (int y = 0; y < rect.height(); ++y)
                    for (int x = 0; x < rect.width(); ++x)
                        after.setPixel(rect.x() + x, rect.y() + y, noise.pixel(x, y));
            } else if (kind < 17) {
                // The new size is drawn from the fetched size, not the current picture, so sizes
                // stay between 1x1 and that size.
                const QSize resized(1 + below(size.width()), 1 + below(size.height()));
                after = randomPicture(resized, random.generate());
            } else if (kind < 18) {
                after = picture.copy();
                after.invertPixels();
            } else {
                // An edit that changes nothing still pushes and stores, like the editor bracketing
                // an operation.
                after = picture;
            }
            // The ring and the model get the same calls in the same order, starting from equal
            // pictures. Every difference after the step can then be blamed on that step.
            ring.push(picture);
            model.push(modelPicture);
            picture = after;
            modelPicture = after;
            ring.store(picture);
            model.store(modelPicture);
        } else if (op < undoBelow) {
            // The results must agree as well, including refusals, because a refused undo or redo
            // leaves both pictures as they were.
            QVERIFY2(ring.undo(&picture) == model.undo(&modelPicture), qPrintable(where));
        } else if (op < redoBelow) {
            QVERIFY2(ring.redo(&picture) == model.redo(&modelPicture), qPrintable(where));
        } else if (op < replaceBelow) {
            // A new picture or a preview replaces the picture without a push.
            picture = randomPicture(picture.size(), random.generate());
            modelPicture = picture;
        } else {
            ring.reset();
            model.reset();
        }
        // Pictures are compared first, then pos, top and redoCount, all against the model.
        const QString diff = differences(picture, modelPicture);
        QVERIFY2(diff.isEmpty(), qPrintable(where + QStringLiteral(": ") + diff));
        QVERIFY2(ring.historyPos() == model.pos && ring.historyTop() == model.top &&
                     ring.redoCount() == model.redoCount,
                 qPrintable(where));
    }
}

void TestHistoryRing::smallEditsStoreOnlyWhatChanged()
{
    const QSize size(1280, 1024);
    // 150 edits fill the ring and then shift it 50 times.
    const QList<QImage> states = editSequence(randomPicture(size, 24), 150);
    HistoryRing ring;
    QImage picture = states[0];
    for (int n = 1; n <= 150; ++n)
        edit(ring, picture, states[n]);

    // Each edit's rectangle touches at most four tiles; whole copies would need a hundred
    // pictures.
    const qint64 tileBytes = qint64(HistoryRing::TileSize) * HistoryRing::TileSize * 3;
    const qint64 picturePixels = qint64(size.width()) * size.height() * 3;
    const qint64 tilesPerPicture = ((size.width() + 63) / 64) * ((size.height() + 63) / 64);
    const qint64 bound = picturePixels + 100 * 4 * tileBytes +
                         HistoryRing::SlotCount * tilesPerPicture * qint64(sizeof(QByteArray));
    QVERIFY2(ring.memoryBytes() <= bound,
             qPrintable(QStringLiteral("%1 bytes, at most %2").arg(ring.memoryBytes()).arg(bound)));

    // At the full ring, saving the unchanged picture again shifts the slots without new pixels.
    const qint64 before = ring.memoryBytes();
    // At pos 99 the push shifts the slots and saves states[150] at the top, and the store writes
    // it again. Undo to slot 98 therefore also returns states[150].
    edit(ring, picture, picture);
    QCOMPARE(ring.historyPos(), 99);
    QVERIFY(ring.memoryBytes() <= before);
    QVERIFY(ring.undo(&picture));
    COMPARE_PICTURE(picture, states[150]);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. QImage work here needs no GUI
// application.
QTEST_GUILESS_MAIN(TestHistoryRing)
#include "tst_historyring.moc"
