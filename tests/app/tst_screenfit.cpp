// Protects the rule that keeps a window, frame included, inside the screen's available area.
#include "app/ScreenFit.h"

#include <QtTest>

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void fitted_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("expected");
        // Screen 1366 x 768 with a 30-pixel task bar at the bottom; frame 4, 30, 4, 4.
        QTest::newRow("already inside") << QRect(100, 100, 584, 400) << QRect(100, 100, 584, 400);
        QTest::newRow("taller than the screen")
            << QRect(391, -103, 584, 975) << QRect(391, 30, 584, 704);
        QTest::newRow("far off, top left") << QRect(-500, -900, 300, 200) << QRect(4, 30, 300, 200);
        QTest::newRow("far off, bottom right")
            << QRect(3000, 3000, 300, 200) << QRect(1062, 534, 300, 200);
        QTest::newRow("wider than the screen")
            << QRect(10, 50, 2000, 300) << QRect(4, 50, 1358, 300);
        QTest::newRow("never below the minimum")
            << QRect(0, 0, 584, 2000) << QRect(4, 30, 584, 704);
    }

    void fitted()
    {
        QFETCH(QRect, client);
        QFETCH(QRect, expected);
        const QRect available(0, 0, 1366, 738);
        QCOMPARE(ScreenFit::fitted(client, QMargins(4, 30, 4, 4), available, QSize(300, 150)),
                 expected);
    }

    // A minimum larger than the screen wins over the screen: the top-left corner stays on it.
    void minimumLargerThanTheScreenKeepsTheCorner()
    {
        const QRect r = ScreenFit::fitted(QRect(200, 200, 500, 500), QMargins(4, 30, 4, 4),
                                          QRect(0, 0, 640, 480), QSize(700, 600));
        QCOMPARE(r.size(), QSize(700, 600));
        QCOMPARE(r.topLeft(), QPoint(4, 30));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
