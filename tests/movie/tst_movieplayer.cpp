// Protects how frames are played: in list order, again from the start with Loop (read at the
// end of each pass), stopping at the end without it, the display offset written into every
// frame as it goes out, pauses kept to 100..50000 ms and frames too short to send left unsent.
#include "movie/MoviePlayer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray frame(char tag)
{
    return QByteArray("\x01\x00\x00\x00\x00\x00", 6) + tag;
}

} // namespace

class TestMoviePlayer : public QObject
{
    Q_OBJECT

private slots:
    void keptPauses_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("too short") << 5 << 100;
        QTest::newRow("negative") << -300 << 100;
        QTest::newRow("in range") << 250 << 250;
        QTest::newRow("too long") << 90000 << 50000;
    }

    void keptPauses()
    {
        QFETCH(int, typed);
        QFETCH(int, kept);
        QCOMPARE(MoviePlayer::keptPause(typed), kept);
    }

    void offsetGoesIntoBytesTwoToFive()
    {
        const QByteArray out = MoviePlayer::withOffset(frame('A'), QPoint(0x1234, -2));
        QCOMPARE(out.mid(2, 4), QByteArray("\x34\x12\xFE\xFF", 4));
        QCOMPARE(out.at(6), 'A');
        QCOMPARE(out.at(0), '\x01');
        QVERIFY(MoviePlayer::withOffset(QByteArray("\x01\x02\x03", 3), QPoint(1, 1)).isEmpty());
    }

    void playsInOrderAndEndsWithoutLoop()
    {
        MoviePlayer player;
        QPoint offset(3, 0);
        player.setOffset([&offset] { return offset; });
        QStringList shown;
        QList<QByteArray> sent;
        connect(&player, &MoviePlayer::frameDue, &player,
                [&](const QString &path, const QByteArray &bytes) {
                    shown << path;
                    sent << bytes;
                    offset.ry() += 1; // the offset is read for every frame
                });
        QSignalSpy ended(&player, &MoviePlayer::ended);
        player.start({{"a.png", frame('A'), 100},
                      {"b.png", QByteArray("\x01", 1), 100},
                      {"c.png", frame('C'), 100}},
                     0);
        QVERIFY(player.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QCOMPARE(shown, (QStringList{"a.png", "b.png", "c.png"}));
        QCOMPARE(sent[0].mid(2, 4), QByteArray("\x03\x00\x00\x00", 4));
        QVERIFY(sent[1].isEmpty()); // too short to be a frame: not sent
        QCOMPARE(sent[2].mid(2, 4), QByteArray("\x03\x00\x02\x00", 4));
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.nextIndex(), 0);
    }

    void loopIsReadAtTheEndOfEachPass()
    {
        MoviePlayer player;
        bool loop = true;
        player.setLoop([&loop] { return loop; });
        QStringList shown;
        connect(&player, &MoviePlayer::frameDue, &player,
                [&](const QString &path, const QByteArray &) {
                    shown << path;
                    if (shown.size() == 3)
                        loop = false; // unticked during the second pass
                });
        QSignalSpy ended(&player, &MoviePlayer::ended);
        player.start({{"a", frame('A'), 100}, {"b", frame('B'), 100}}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QCOMPARE(shown, (QStringList{"a", "b", "a", "b"}));
    }

    void stopEndsAtOnce()
    {
        MoviePlayer player;
        QStringList shown;
        connect(&player, &MoviePlayer::frameDue, &player,
                [&](const QString &path, const QByteArray &) { shown << path; });
        player.start({{"a", frame('A'), 100}, {"b", frame('B'), 100}}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        player.stop();
        QVERIFY(!player.isPlaying());
        QTest::qWait(300);
        QCOMPARE(shown, QStringList{"a"});
        QCOMPARE(player.nextIndex(), 0);
    }
};

QTEST_MAIN(TestMoviePlayer)
#include "tst_movieplayer.moc"
