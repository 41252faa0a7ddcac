// Protects how pointer gestures reach the tools: a gesture rule takes a press before the current
// tool, the first matching rule wins, and a whole gesture (press, moves, release) stays with the
// tool that took its press even when the current tool changes under it.
#include "picture/PictureDocument.h"
#include "tools/ToolDispatcher.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Records what reached it; paints the cell it is pressed on in its colour.
class RecordingTool : public CanvasTool
{
public:
    RecordingTool(QString name, QStringList *log, QRgb colour)
        : m_name(std::move(name)), m_log(log), m_colour(colour)
    {}
    QString cursorFile() const override { return m_name + QStringLiteral(".cur"); }
    QString hint() const override { return m_name; }
    bool press(PictureDocument &document, const CanvasEvent &event) override
    {
        *m_log << m_name + QStringLiteral(" press");
        PictureDocument::Edit edit(document);
        edit.picture().setPixel(event.cell, m_colour);
        edit.touched(QRect(event.cell, QSize(1, 1)));
        return true;
    }
    bool move(PictureDocument &, const CanvasEvent &) override
    {
        *m_log << m_name + QStringLiteral(" move");
        return true;
    }
    bool release(PictureDocument &, const CanvasEvent &) override
    {
        *m_log << m_name + QStringLiteral(" release");
        return true;
    }

private:
    QString m_name;
    QStringList *m_log;
    QRgb m_colour;
};

CanvasEvent at(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    CanvasEvent e;
    e.cell = QPoint(x, y);
    e.button = Qt::LeftButton;
    e.buttons = Qt::LeftButton;
    e.modifiers = modifiers;
    return e;
}

} // namespace

class TestToolDispatcher : public QObject
{
    Q_OBJECT

    PictureDocument document;
    QStringList log;
    std::unique_ptr<ToolDispatcher> dispatcher;

private slots:
    void init()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 0));
        document.setPicture(picture);
        document.resetHistory();
        log.clear();
        dispatcher = std::make_unique<ToolDispatcher>(document);
        dispatcher->addTool(t_pen, std::make_unique<RecordingTool>("pen", &log, qRgb(255, 0, 0)));
        dispatcher->addTool(t_select,
                            std::make_unique<RecordingTool>("select", &log, qRgb(0, 255, 0)));
        dispatcher->addTool(t_bucket,
                            std::make_unique<RecordingTool>("bucket", &log, qRgb(0, 0, 255)));
        dispatcher->addGestureRule(
            [](const CanvasEvent &e) { return e.modifiers & Qt::AltModifier; }, t_select);
        // Never reached for ALT: the rule before it matches first.
        dispatcher->addGestureRule(
            [](const CanvasEvent &e) { return e.modifiers & Qt::AltModifier; }, t_bucket);
        dispatcher->setCurrent(t_pen);
    }

    void currentToolTakesPlainGestures()
    {
        QVERIFY(dispatcher->press(at(1, 2)));
        QVERIFY(dispatcher->move(at(2, 2)));
        QVERIFY(dispatcher->release(at(2, 2)));
        QCOMPARE(log, QStringList({"pen press", "pen move", "pen release"}));
        QCOMPARE(document.picture().pixel(1, 2), qRgb(255, 0, 0));
        QVERIFY(document.canUndo());
    }

    void firstMatchingRuleTakesTheWholeGesture()
    {
        QVERIFY(dispatcher->press(at(0, 0, Qt::AltModifier)));
        // The modifier may be let go during the drag: the gesture stays with its tool.
        QVERIFY(dispatcher->move(at(1, 0)));
        QVERIFY(dispatcher->release(at(1, 0)));
        QCOMPARE(log, QStringList({"select press", "select move", "select release"}));
        QCOMPARE(document.picture().pixel(0, 0), qRgb(0, 255, 0));
    }

    void changingTheToolMidGestureDoesNotSplitIt()
    {
        QSignalSpy changed(dispatcher.get(), &ToolDispatcher::currentChanged);
        dispatcher->press(at(0, 0));
        dispatcher->setCurrent(t_bucket);
        dispatcher->release(at(0, 0));
        QCOMPARE(log, QStringList({"pen press", "pen release"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dispatcher->currentTool()->hint(), QStringLiteral("bucket"));
        dispatcher->setCurrent(t_bucket);
        QCOMPARE(changed.count(), 1); // no change, no signal
    }

    void noToolUsesNothing()
    {
        dispatcher->setCurrent(t_none);
        QVERIFY(!dispatcher->press(at(0, 0)));
        QVERIFY(!dispatcher->move(at(0, 0)));
        QVERIFY(!dispatcher->release(at(0, 0)));
        QVERIFY(log.isEmpty());
        QVERIFY(!document.canUndo());
        // A release without a press reaches no tool either.
        dispatcher->setCurrent(t_pen);
        QVERIFY(!dispatcher->release(at(0, 0)));
    }
};

QTEST_MAIN(TestToolDispatcher)
#include "tst_tooldispatcher.moc"
