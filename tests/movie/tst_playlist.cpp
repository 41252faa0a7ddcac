// Protects the order PLAY shows the timeline in: forward over the enabled rows, then back from
// the second-last row to the second with "Reverse play".
#include "movie/PlayList.h"

#include <QtTest>

class TestPlayList : public QObject
{
    Q_OBJECT

private slots:
    void order_data()
    {
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("A B C forward")
            << QList<bool>{true, true, true} << false << QList<int>{0, 1, 2};
        // With Loop: A B C B, A B C B, ...
        QTest::newRow("A B C back and forth")
            << QList<bool>{true, true, true} << true << QList<int>{0, 1, 2, 1};
        // The way back starts at the second-last row, whatever is enabled.
        QTest::newRow("A B C D, D disabled")
            << QList<bool>{true, true, true, false} << true << QList<int>{0, 1, 2, 2, 1};
        QTest::newRow("two rows: no way back")
            << QList<bool>{true, true} << true << QList<int>{0, 1};
        QTest::newRow("B disabled")
            << QList<bool>{true, false, true, true} << true << QList<int>{0, 2, 3, 2};
        QTest::newRow("nothing enabled")
            << QList<bool>{false, false, false} << true << QList<int>{};
        QTest::newRow("empty timeline") << QList<bool>{} << true << QList<int>{};
    }

    void order()
    {
        QFETCH(QList<bool>, enabled);
        QFETCH(bool, reverse);
        QFETCH(QList<int>, expected);
        QCOMPARE(PlayList::build(enabled, reverse), expected);
    }
};

QTEST_MAIN(TestPlayList)
#include "tst_playlist.moc"
