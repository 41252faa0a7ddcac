// Protects the pointer tools as the user works them on the magnified view: a pen stroke in both
// buttons with no gaps and the grid intact, one history step a gesture, lines in every width
// with their preview, the bucket and the gradient, what modifiers and the middle button leave
// alone, positions outside the picture, and the picture sent to the display after a gesture.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "picture/ImageControl.h"
#include "tools/ColourControls.h"
#include "tools/Raster.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb GridRgb = 0xFF373737;

} // namespace

class TestDrawingTools : public QObject
{
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<MainWindow> window;
    ImageControl *view = nullptr;

    void blank(int w, int h, int magnification, ColorRef colour = 0)
    {
        showBlankPicture(window.get(), w, h, colour);
        window->document().resetHistory();
        control<QSlider>(window.get(), "TrackBar1")->setValue(magnification);
    }

    QImage picture() const { return window->document().picture(); }
    int step() const { return window->document().history().historyPos(); }

    void chooseTool(const char *button) { control<QToolButton>(window.get(), button)->click(); }

    // The centre of picture cell c in view pixels.
    QPoint at(QPoint c) const
    {
        const int m = control<QSlider>(window.get(), "TrackBar1")->value();
        return c * m + QPoint(m / 2, m / 2);
    }

    void drag(Qt::MouseButton button, const QList<QPoint> &cells,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view, button, modifiers, at(cells.first()));
        for (const QPoint &c : cells.mid(1))
            QTest::mouseMove(view, at(c));
        QTest::mouseRelease(view, button, modifiers, at(cells.last()));
    }

private slots:
    void init()
    {
        env.clearSettings();
        ScriptedDialogs::install();
        window = std::make_unique<MainWindow>();
        window->show();
        view = control<ImageControl>(window.get(), "Image2");
        window->colours().setPenColor(0xFFFFFF);
        window->colours().setBackColor(0x0000FF); // red
    }

    void cleanup()
    {
        window.reset();
        DialogProvider::install(nullptr);
    }

    void penStrokeInBothButtonsWithoutGaps()
    {
        blank(20, 10, 4);
        control<QCheckBox>(window.get(), "cbxGrid")->click();
        QCOMPARE(view->image().pixel(4, 0), GridRgb);
        QCOMPARE(window->currentTool(), t_pen);
        // A fast drag: three reported positions far apart.
        drag(Qt::LeftButton, {QPoint(1, 1), QPoint(9, 1), QPoint(9, 8)});
        for (int x = 1; x <= 9; ++x)
            QCOMPARE(picture().pixel(x, 1), White);
        for (int y = 1; y <= 8; ++y)
            QCOMPARE(picture().pixel(9, y), White);
        QCOMPARE(picture().pixel(0, 1), Black);
        QCOMPARE(step(), 1);
        // The view shows the cells with the grid still over them.
        QCOMPARE(view->image().pixel(at(QPoint(5, 1))), White);
        QCOMPARE(view->image().pixel(5 * 4, 1 * 4 + 1), GridRgb);
        // Only the painted cells were redrawn, and they match a full rendering.
        const QImage painted = view->image();
        window->refreshView();
        const QImage full = view->image();
        QCOMPARE(painted.size(), full.size());
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (painted.pixel(x, y) != full.pixel(x, y))
                    QFAIL(qPrintable(
                        QStringLiteral("view pixel (%1, %2): %3 after the stroke, %4 rendered")
                            .arg(x)
                            .arg(y)
                            .arg(painted.pixel(x, y), 0, 16)
                            .arg(full.pixel(x, y), 0, 16)));
        // The right button paints the back colour.
        drag(Qt::RightButton, {QPoint(2, 5), QPoint(4, 5)});
        QCOMPARE(picture().pixel(3, 5), qRgb(255, 0, 0));
        QCOMPARE(step(), 2);
        QVERIFY(window->document().undo());
        QCOMPARE(picture().pixel(3, 5), Black);
        QCOMPARE(picture().pixel(5, 1), White);
    }

    void middleButtonAndShiftLeaveThePictureAlone()
    {
        blank(8, 8, 1);
        drag(Qt::MiddleButton, {QPoint(1, 1), QPoint(5, 5)});
        drag(Qt::LeftButton, {QPoint(1, 1), QPoint(5, 5)}, Qt::ShiftModifier);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(picture().pixel(x, y), Black);
    }

    void strokeOutsideThePictureIsClipped()
    {
        blank(6, 4, 5);
        // The mouse is held from inside to far outside on both sides.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(QPoint(2, 2)));
        QTest::mouseMove(view, QPoint(-200, 2 * 5 + 2));
        QTest::mouseMove(view, QPoint(900, 900));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(900, 900));
        QCOMPARE(picture().size(), QSize(6, 4));
        QCOMPARE(picture().pixel(0, 2), White);
        QCOMPARE(picture().pixel(2, 2), White);
        QCOMPARE(step(), 1);
    }

    void linesInEveryWidthWithTheirPreview_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("1 px, one cell right") << 1 << QPoint(3, 3) << QPoint(4, 3);
        QTest::newRow("1 px, diagonal") << 1 << QPoint(1, 1) << QPoint(9, 6);
        QTest::newRow("2 px") << 2 << QPoint(2, 2) << QPoint(10, 4);
        QTest::newRow("5 px") << 5 << QPoint(2, 5) << QPoint(10, 2);
        QTest::newRow("click, 3 px") << 3 << QPoint(4, 4) << QPoint(4, 4);
    }

    void linesInEveryWidthWithTheirPreview()
    {
        QFETCH(int, width);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        // Grey, so that both the black and the white of the preview show.
        blank(12, 8, 4, 0x808080);
        chooseTool("btnDrawLine");
        QCOMPARE(window->currentTool(), t_line);
        QTRY_VERIFY(control<QToolButton>(window.get(), "btnDrawLine")->isChecked());
        auto *item = control<QMenu>(window.get(), "ppLineSize")
                         ->findChild<QAction *>(QStringLiteral("ppLineSize_%1").arg(width));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(control<QToolButton>(window.get(), "btnDrawLine")->toolTip(),
                 QStringLiteral(" Draw Line %1 px ").arg(width));

        const QImage before = view->image();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from));
        QTest::mouseMove(view, at(to));
        // The dashed preview shows on the view only; the picture waits for the release.
        if (from != to)
            QVERIFY(view->image() != before);
        QCOMPARE(picture().pixel(to), qRgb(128, 128, 128));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to));

        QImage expected(12, 8, QImage::Format_RGB32);
        expected.fill(qRgb(128, 128, 128));
        Raster::drawLine(expected, from, to, width, White);
        QCOMPARE(picture(), expected);
        QCOMPARE(step(), 1);
        if (from == to)
            QCOMPARE(view->image(), before);
    }

    void lineReleasedWithAModifierDrawsNothing()
    {
        blank(12, 8, 4);
        chooseTool("btnDrawLine");
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(QPoint(1, 1)));
        QTest::mouseMove(view, at(QPoint(8, 1)));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, at(QPoint(8, 1)));
        QCOMPARE(picture().pixel(4, 1), Black);
        QCOMPARE(step(), 1);
        // A later press with CTRL draws nothing either, not even with the old start point.
        drag(Qt::LeftButton, {QPoint(2, 2), QPoint(6, 2)}, Qt::ControlModifier);
        QCOMPARE(picture().pixel(4, 2), Black);
    }

    void bucketFillsWithThePenColour()
    {
        blank(10, 6, 4);
        window->colours().setPenColor(0x0000FF);
        drag(Qt::LeftButton, {QPoint(5, 0), QPoint(5, 5)}); // a red wall
        window->colours().setPenColor(0x00FF00);
        chooseTool("AdvGlowButton6");
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(QPoint(1, 1)));
        QCOMPARE(picture().pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(picture().pixel(4, 5), qRgb(0, 255, 0));
        QCOMPARE(picture().pixel(5, 3), qRgb(255, 0, 0));
        QCOMPARE(picture().pixel(6, 3), Black);
        QCOMPARE(view->image().pixel(at(QPoint(2, 2))), qRgb(0, 255, 0));
        QCOMPARE(step(), 2);
        QVERIFY(window->document().undo());
        QCOMPARE(picture().pixel(0, 0), Black);
    }

    void gradientAlongTheDrag()
    {
        blank(8, 4, 4);
        window->colours().setPenColor(0xFFFFFF);
        window->colours().setBackColor(0);
        chooseTool("AdvGlowButton3");
        drag(Qt::LeftButton, {QPoint(2, 1), QPoint(6, 2)});
        const QList<int> reds{255, 255, 255, 191, 128, 64, 0, 0};
        for (int x = 0; x < 8; ++x)
            QCOMPARE(picture().pixel(x, 3), qRgb(reds[x], reds[x], reds[x]));
        QCOMPARE(step(), 1);
        // A release on the press cell changes nothing.
        const QImage before = picture();
        drag(Qt::LeftButton, {QPoint(3, 3), QPoint(3, 3)});
        QCOMPARE(picture(), before);
    }

    void toolButtonsShowTheCurrentToolAndEmptyTheClipboard()
    {
        QImage clip(2, 2, QImage::Format_RGB32);
        clip.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(clip);
        chooseTool("AdvGlowButton6");
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
        QVERIFY(control<QToolButton>(window.get(), "AdvGlowButton6")->isChecked());
        QVERIFY(!control<QToolButton>(window.get(), "AdvGlowButton2")->isChecked());
        chooseTool("AdvGlowButton2");
        const QMimeData *left = QGuiApplication::clipboard()->mimeData();
        QVERIFY(!left || !left->hasImage());
        // A second click on the current tool keeps it checked.
        chooseTool("AdvGlowButton2");
        QVERIFY(control<QToolButton>(window.get(), "AdvGlowButton2")->isChecked());
        QCOMPARE(window->currentTool(), t_pen);
    }

    // The wheel may change the magnification in the middle of a line: the line still ends in
    // the cell under the pointer.
    void magnificationChangedDuringALine()
    {
        blank(12, 8, 4);
        chooseTool("btnDrawLine");
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(QPoint(1, 1)));
        QTest::mouseMove(view, at(QPoint(3, 1)));
        control<QSlider>(window.get(), "TrackBar1")->setValue(8);
        QTest::mouseMove(view, at(QPoint(6, 1)));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(QPoint(6, 1)));
        for (int x = 0; x < 12; ++x)
            QCOMPARE(picture().pixel(x, 1), x >= 1 && x <= 6 ? White : Black);
        QCOMPARE(step(), 1);
    }
};

QTEST_MAIN(TestDrawingTools)
#include "tst_drawingtools.moc"
