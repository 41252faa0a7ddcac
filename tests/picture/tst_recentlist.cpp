// Protects the recent files list: newest first, at most 20, moves without growing, the letter-case
// rule, and its file (CR LF lines, UTF-8 written, UTF-8 or Windows-1250 read, names kept verbatim).
#include "picture/RecentList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList names(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QStringLiteral("/pictures/p%1.png").arg(i);
    return list;
}

// Adds in order, so the last one ends on top.
void addAll(RecentList &list, const QStringList &entries)
{
    for (const QString &e : entries)
        list.add(e);
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets its own temporary directory from init, so files written by one test never show up
// in another.
class TestRecentList : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newestFirst();
    void twentyFirstDropsTheOldest();
    void staysAtTwentyWhateverIsAdded();
    void readdingMovesToTopWithoutGrowing();
    void caseRule_data();
    void caseRule();
    void moveToTop_data();
    void moveToTop();
    void linuxComparesExactly();
    void ampersandKeptVerbatim();
    void saveWritesUtf8WithCrLf();
    void loadSaveRoundTrip();
    void loadSplitsLines_data();
    void loadSplitsLines();
    void windows1250IsDecoded();
    void longFileIsCutBackOnInsertion();
    void missingFileGivesEmptyList();
    void saveFailureIsReported();

private:
    // Valid only after init has made m_dir, since it resolves the name inside the current test's
    // temporary directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Held by pointer so that init can replace the directory before each test; destroying the old
    // QTemporaryDir removes it and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest runs init before every test function, and a failed QVERIFY here makes that test fail
// before it touches the disk.
void TestRecentList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// add returns true when it inserts, and the newest name comes first: after a then b the order is
// b, a.
void TestRecentList::newestFirst()
{
    RecentList list(Qt::CaseSensitive);
    QVERIFY(list.add("/a.png"));
    QVERIFY(list.add("/b.png"));
    QCOMPARE(list.entries(), QStringList({"/b.png", "/a.png"}));
}

// After p1..p20, p20 is on top and p1 is last; adding p21 pushes p1 off the end, which leaves p21
// down to p2, exactly reversed(names(2, 21)).
void TestRecentList::twentyFirstDropsTheOldest()
{
    RecentList list(Qt::CaseSensitive);
    addAll(list, names(1, 20));
    QCOMPARE(list.entries().size(), 20);
    QVERIFY(list.add("/pictures/p21.png"));
    QCOMPARE(list.entries(), reversed(names(2, 21)));
}

// Fifty additions leave only the last twenty added, p31..p50, newest first; the case-insensitive
// rule is used to show that the cap does not depend on it.
void TestRecentList::staysAtTwentyWhateverIsAdded()
{
    RecentList list(Qt::CaseInsensitive);
    addAll(list, names(1, 50));
    QCOMPARE(list.entries().size(), RecentList::MaxEntries);
    QCOMPARE(list.entries(), reversed(names(31, 50)));
}

// Re-adding p5 still returns true and brings it to the top. The old p5 is taken out rather than
// the oldest entry being dropped, so the size stays 20.
void TestRecentList::readdingMovesToTopWithoutGrowing()
{
    RecentList list(Qt::CaseSensitive);
    addAll(list, names(1, 20));
    QVERIFY(list.add("/pictures/p5.png"));
    QCOMPARE(list.entries().size(), 20);
    QCOMPARE(list.entries().first(), QStringLiteral("/pictures/p5.png"));
    QCOMPARE(list.entries().count("/pictures/p5.png"), 1);
    // Nothing was dropped: the oldest is still there.
    QCOMPARE(list.entries().last(), QStringLiteral("/pictures/p1.png"));
}

// Both rows add "/PIC.PNG" to a, Pic, b. Ignoring case, it matches "/Pic.png": add returns false
// and even the order stays as it was, with no move to the top. Comparing exactly, it is a new name
// and goes on top.
void TestRecentList::caseRule_data()
{
    QTest::addColumn<int>("nameCase");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("insensitive: list as it was")
        << int(Qt::CaseInsensitive) << false << QStringList({"/b.png", "/Pic.png", "/a.png"});
    QTest::newRow("exact: added") << int(Qt::CaseSensitive) << true
                                  << QStringList({"/PIC.PNG", "/b.png", "/Pic.png", "/a.png"});
}

void TestRecentList::caseRule()
{
    QFETCH(int, nameCase);
    QFETCH(bool, inserted);
    QFETCH(QStringList, expected);
    RecentList list{Qt::CaseSensitivity(nameCase)};
    addAll(list, {"/a.png", "/Pic.png", "/b.png"});
    QCOMPARE(list.add("/PIC.PNG"), inserted);
    QCOMPARE(list.entries(), expected);
}

// moveToTop reports whether the list changed. Ignoring case, the clicked spelling replaces the
// stored one as it moves up. A name that does not match leaves the order c, b, a untouched.
void TestRecentList::moveToTop_data()
{
    QTest::addColumn<int>("nameCase");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("exact name") << int(Qt::CaseSensitive) << "/a.png" << true
                                << QStringList({"/a.png", "/c.png", "/b.png"});
    QTest::newRow("insensitive: other case replaces the entry")
        << int(Qt::CaseInsensitive) << "/A.PNG" << true
        << QStringList({"/A.PNG", "/c.png", "/b.png"});
    QTest::newRow("exact: other case is not in the list")
        << int(Qt::CaseSensitive) << "/A.PNG" << false
        << QStringList({"/c.png", "/b.png", "/a.png"});
    QTest::newRow("not in the list") << int(Qt::CaseInsensitive) << "/z.png" << false
                                     << QStringList({"/c.png", "/b.png", "/a.png"});
}

void TestRecentList::moveToTop()
{
    QFETCH(int, nameCase);
    QFETCH(QString, clicked);
    QFETCH(bool, changed);
    QFETCH(QStringList, expected);
    RecentList list{Qt::CaseSensitivity(nameCase)};
    addAll(list, {"/a.png", "/b.png", "/c.png"});
    QCOMPARE(list.moveToTop(clicked), changed);
    QCOMPARE(list.entries(), expected);
}

// The expected rule depends on the platform the test is built for. Only on the exact-comparison
// platforms is a default-constructed list checked: it keeps Pic.png and pic.png as two entries.
void TestRecentList::linuxComparesExactly()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QCOMPARE(RecentList::platformNameCase(), Qt::CaseInsensitive);
#else
    QCOMPARE(RecentList::platformNameCase(), Qt::CaseSensitive);
    RecentList list;
    list.add("/home/u/Pic.png");
    QVERIFY(list.add("/home/u/pic.png"));
    QCOMPARE(list.entries().size(), 2);
#endif
}

// Ampersands, single or doubled, must survive add, contains, save and load exactly as typed, with
// nothing doubled or stripped.
void TestRecentList::ampersandKeptVerbatim()
{
    RecentList list(Qt::CaseSensitive);
    const QString name = QStringLiteral("/home/u/Tom & Jerry/a&&b.png");
    list.add(name);
    QVERIFY(list.contains(name));
    QVERIFY(list.save(path("recent.txt")));
    RecentList again(Qt::CaseSensitive);
    QVERIFY(again.load(path("recent.txt")));
    QCOMPARE(again.entries(), QStringList({name}));
}

// Lines are written newest first and each ends in CR LF, the last one included, so the Polish name
// added second comes first. An empty list writes zero bytes, not a lone line break.
void TestRecentList::saveWritesUtf8WithCrLf()
{
    RecentList list(Qt::CaseSensitive);
    addAll(list, {"/a.png", QString::fromUtf8("/zdjęcia/żółw.png")});
    QVERIFY(list.save(path("recent.txt")));
    QCOMPARE(readBytes(path("recent.txt")),
             QByteArray("/zdj\xC4\x99"
                        "cia/\xC5\xBC\xC3\xB3\xC5\x82w.png\r\n/a.png\r\n"));

    RecentList empty(Qt::CaseSensitive);
    QVERIFY(empty.save(path("empty.txt")));
    QCOMPARE(readBytes(path("empty.txt")), QByteArray());
}

// Leading and trailing spaces, backslashes and a tab all come back unchanged, so load must split
// only on line breaks and never trim.
void TestRecentList::loadSaveRoundTrip()
{
    RecentList list(Qt::CaseSensitive);
    const QStringList entries = {QString::fromUtf8("/ścieżka/Łódź.png"), " /leading space.png",
                                 "/trailing space.png ", "C:\\Obrazy\\tab\tname.bmp"};
    addAll(list, entries);
    QVERIFY(list.save(path("recent.txt")));
    RecentList again(Qt::CaseSensitive);
    QVERIFY(again.load(path("recent.txt")));
    QCOMPARE(again.entries(), reversed(entries));
}

// LF alone also ends a line, a last line without a break still counts, and empty lines stay as
// empty entries. A UTF-8 byte order mark is not part of the first name. An empty file loads
// successfully as an empty list.
void TestRecentList::loadSplitsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("CR LF") << QByteArray("/a.png\r\n/b.png\r\n")
                           << QStringList({"/a.png", "/b.png"});
    QTest::newRow("LF") << QByteArray("/a.png\n/b.png\n") << QStringList({"/a.png", "/b.png"});
    QTest::newRow("no final line break")
        << QByteArray("/a.png\r\n/b.png") << QStringList({"/a.png", "/b.png"});
    QTest::newRow("spaces and empty lines kept")
        << QByteArray(" /a.png \r\n\r\n/b.png\n") << QStringList({" /a.png ", "", "/b.png"});
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF/a.png\r\n") << QStringList({"/a.png"});
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestRecentList::loadSplitsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QVERIFY(writeBytes(path("recent.txt"), bytes));
    RecentList list(Qt::CaseSensitive);
    QVERIFY(list.load(path("recent.txt")));
    QCOMPARE(list.entries(), expected);
}

// The first line is not valid UTF-8, and the test expects it back as the code page 1250 text,
// while the plain ASCII line reads the same either way.
void TestRecentList::windows1250IsDecoded()
{
    // "C:\Obrazy\Łódź żółć ĄĘŚ ąęśńŹ.bmp" as Windows writes it in code page 1250.
    const QByteArray bytes("C:\\Obrazy\\\xA3\xF3"
                           "d\x9F \xBF\xF3\xB3\xE6 \xA5\xCA\x8C \xB9\xEA\x9C\xF1\x8F.bmp\r\n"
                           "C:\\plain.png\r\n");
    QVERIFY(writeBytes(path("recent.txt"), bytes));
    RecentList list(Qt::CaseInsensitive);
    QVERIFY(list.load(path("recent.txt")));
    QCOMPARE(list.entries(), QStringList({QString::fromUtf8("C:\\Obrazy\\Łódź żółć ĄĘŚ ąęśńŹ.bmp"),
                                          "C:\\plain.png"}));

    // Quotes, dashes and the euro sign of the upper half too.
    QCOMPARE(RecentList::decodeText(QByteArray("\x80\x84\x93\x94\x96\x97\xFF")),
             QString::fromUtf8("€„“”–—˙"));
}

// load keeps all 25 lines without applying the cap. The first add then cuts the list to 20: the
// new name plus the first 19 loaded, p1..p19, so p20..p25 fall off the end.
void TestRecentList::longFileIsCutBackOnInsertion()
{
    QByteArray bytes;
    for (const QString &n : names(1, 25))
        bytes += n.toUtf8() + "\r\n";
    QVERIFY(writeBytes(path("recent.txt"), bytes));
    RecentList list(Qt::CaseSensitive);
    QVERIFY(list.load(path("recent.txt")));
    QCOMPARE(list.entries().size(), 25); // loaded unchanged
    QVERIFY(list.add("/new.png"));
    QCOMPARE(list.entries().size(), 20);
    QCOMPARE(list.entries().first(), QStringLiteral("/new.png"));
    QCOMPARE(list.entries().mid(1), names(1, 19));
}

// A failed load returns false, and the entry added before it is gone, so the list is left empty.
// The error names the file with native separators.
void TestRecentList::missingFileGivesEmptyList()
{
    RecentList list(Qt::CaseSensitive);
    list.add("/a.png");
    QString error;
    QVERIFY(!list.load(path("missing.txt"), &error));
    QVERIFY(list.entries().isEmpty());
    QVERIFY(error.contains(QDir::toNativeSeparators(path("missing.txt"))));
}

// A path below an ordinary file cannot be created, so save fails. The error names the full path,
// and the file in the way keeps its single byte "x".
void TestRecentList::saveFailureIsReported()
{
    QVERIFY(writeBytes(path("plainfile"), "x"));
    RecentList list(Qt::CaseSensitive);
    list.add("/a.png");
    QString error;
    QVERIFY(!list.save(path("plainfile/recent.txt"), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path("plainfile/recent.txt"))),
             qPrintable(error));
    QCOMPARE(readBytes(path("plainfile")), QByteArray("x"));
}

QTEST_MAIN(TestRecentList)
#include "tst_recentlist.moc"
