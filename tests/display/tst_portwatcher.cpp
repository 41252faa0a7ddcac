// Protects port discovery: the port list sorted ignoring case, with and without type names, and
// OnComDetect reporting each appearance and disappearance of a watched path exactly once.
#include "PtyPair.h"
#include "display/PortWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Counts the OnComDetect emissions whose first argument equals name and whose second equals inout.
// The tests pass 1 for a path that appeared and 0 for one that went. Each spy entry is the
// argument list of one emission.
int countEvents(const QSignalSpy &spy, const QString &name, int inout)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        if (args.at(0).toString() == name && args.at(1).toInt() == inout)
            ++n;
    return n;
}

// Counts emissions for name in both directions, so a test can check that nothing at all was
// reported, or that exactly one event came in either direction.
int countEvents(const QSignalSpy &spy, const QString &name)
{
    return countEvents(spy, name, 0) + countEvents(spy, name, 1);
}

} // namespace

// Timed cases poll every 50 ms and wait with QTRY; the others look with poll() themselves.
class TestPortWatcher : public QObject
{
    Q_OBJECT

private slots:
    // The first two cases call PortWatcher's helpers without an object. The third reads the real
    // system's ports. The rest watch a symlink in a temporary directory that points at a
    // pseudo-terminal.
    void sortingIgnoresCase();
    void entriesWithAndWithoutTypeNames();
    void systemPortListIsSortedAndReplacesContents();
    void watchedLinkAppearingIsOneArrival();
    void linkGoneAndBackIsAnotherArrival();
    void closedPseudoTerminalCountsAsGone();
    void pathPresentWhenWatchedIsNoArrival();
    void unwatchedPathIsNotReported();
    void zeroIntervalStopsPolling();
};

void TestPortWatcher::sortingIgnoresCase()
{
    // Case is ignored when comparing, so "ttyACM0" < "ttyusb0" < "ttyUSB1" ('a' before 'u', then
    // "usb0" before "usb1"). Each entry keeps its own spelling in the result.
    QCOMPARE(PortWatcher::SortedIgnoringCase({"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyusb0"}),
             QStringList({"/dev/ttyACM0", "/dev/ttyusb0", "/dev/ttyUSB1"}));
    // Text order, not number order: COM10 comes before COM2.
    QCOMPARE(PortWatcher::SortedIgnoringCase({"COM2", "com10", "COM1"}),
             QStringList({"COM1", "com10", "COM2"}));
    // Names equal but for case keep one order whatever order they came in.
    QCOMPARE(PortWatcher::SortedIgnoringCase({"/dev/ttyusb0", "/dev/ttyUSB0"}),
             PortWatcher::SortedIgnoringCase({"/dev/ttyUSB0", "/dev/ttyusb0"}));
    // An empty input gives an empty list.
    QCOMPARE(PortWatcher::SortedIgnoringCase({}), QStringList());
}

void TestPortWatcher::entriesWithAndWithoutTypeNames()
{
    // The entries are given out of path order, so both formatting modes below must sort by path.
    const QList<PortWatcher::PortEntry> ports = {
        {"/dev/ttyUSB0", "FT232R USB UART"},
        {"/dev/ttyACM0", "Arduino Uno"},
        {"COM3", "Serial port"},
    };
    // Without type names only the paths come back, in the same order SortedIgnoringCase gives.
    QCOMPARE(PortWatcher::FormatPortList(ports, false),
             QStringList({"/dev/ttyACM0", "/dev/ttyUSB0", "COM3"}));
    // Short names padded to seven characters, long ones still separated by one blank.
    QCOMPARE(PortWatcher::FormatPortList(ports, true),
             QStringList({"/dev/ttyACM0 Arduino Uno", "/dev/ttyUSB0 FT232R USB UART",
                          "COM3   Serial port"}));
    // The type name starts at the eighth character for short names: "COM12" has five characters,
    // so two blanks follow it before "X". "COM1234" already fills seven, so one blank follows it.
    QCOMPARE(PortWatcher::FormatEntry({"COM12", "X"}, true), QString("COM12  X"));
    QCOMPARE(PortWatcher::FormatEntry({"COM1234", "X"}, true), QString("COM1234 X"));
}

// The list comes from the real system, so only properties that hold for any port list are checked:
// the old contents are gone, a second sort leaves the order unchanged, and the count matches
// QSerialPortInfo.
void TestPortWatcher::systemPortListIsSortedAndReplacesContents()
{
    PortWatcher detector;
    // The stale entry shows that the call replaces the list instead of appending to it.
    QStringList ports{"stale entry"};
    detector.GetAvailableComPorts(ports, false);
    QVERIFY(!ports.contains("stale entry"));
    QCOMPARE(ports, PortWatcher::SortedIgnoringCase(ports));
    QCOMPARE(ports.size(), QSerialPortInfo::availablePorts().size());

    QStringList named;
    // With type names, each entry is the plain entry at the same index plus a blank, so both modes
    // share one order.
    detector.GetAvailableComPorts(named, true);
    QCOMPARE(named.size(), ports.size());
    for (int i = 0; i < ports.size(); ++i)
        QVERIFY(named.at(i).startsWith(ports.at(i) + ' '));
}

// The pseudo-terminal's slave name is the symlink target. The link is created in a fresh temporary
// directory, so the watched path starts out absent.
void TestPortWatcher::watchedLinkAppearingIsOneArrival()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");

    PortWatcher detector;
    // A 50 ms interval lets the timer alone report changes, which QTRY_COMPARE waits for without
    // any explicit poll.
    detector.SetPollInterval(50);
    detector.watchPath(link);
    QCOMPARE(detector.watchedPaths(), QStringList{link});
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);

    // A path that is absent from the first look onward is not reported as a removal.
    detector.poll();
    QCOMPARE(countEvents(spy, link), 0);

    // Creating the symlink is the only change, so the timer-driven polls must report exactly one
    // arrival (inout 1).
    QVERIFY(QFile::link(pty.slaveName(), link));
    QTRY_COMPARE(countEvents(spy, link, 1), 1);

    // Staying there is no news, however often we look.
    for (int i = 0; i < 5; ++i)
        detector.poll();
    QCOMPARE(countEvents(spy, link), 1);
}

void TestPortWatcher::linkGoneAndBackIsAnotherArrival()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");

    PortWatcher detector;
    detector.SetPollInterval(50);
    detector.watchPath(link);
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);

    QVERIFY(QFile::link(pty.slaveName(), link));
    QTRY_COMPARE(countEvents(spy, link, 1), 1);

    // Removing the link yields one departure (inout 0), and the arrival count stays at one. An
    // extra poll afterwards adds no second departure.
    QVERIFY(QFile::remove(link));
    QTRY_COMPARE(countEvents(spy, link, 0), 1);
    QCOMPARE(countEvents(spy, link, 1), 1);
    detector.poll();
    QCOMPARE(countEvents(spy, link, 0), 1);

    // Linking again is a new arrival, and the last emission carries the link and 1. Events
    // therefore come in the order the changes happened.
    QVERIFY(QFile::link(pty.slaveName(), link));
    QTRY_COMPARE(countEvents(spy, link, 1), 2);
    QCOMPARE(countEvents(spy, link, 0), 1);
    QCOMPARE(spy.last().at(0).toString(), link);
    QCOMPARE(spy.last().at(1).toInt(), 1);
}

void TestPortWatcher::closedPseudoTerminalCountsAsGone()
{
    // The virtual display ending leaves its link behind, pointing at nothing.
    auto pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");

    PortWatcher detector;
    detector.SetPollInterval(50);
    detector.watchPath(link);
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);

    QVERIFY(QFile::link(pty->slaveName(), link));
    QTRY_COMPARE(countEvents(spy, link, 1), 1);

    // Destroying the PtyPair closes the pseudo-terminal. The symlink still exists afterwards, yet
    // it is reported gone, so presence follows the link's target, not the link alone.
    pty.reset();
    QTRY_COMPARE(countEvents(spy, link, 0), 1);
    QVERIFY(QFileInfo(link).isSymLink());

    // Started again: a new pseudo-terminal behind the same link.
    pty = std::make_unique<PtyPair>();
    QVERIFY(pty->isValid());
    // The link is replaced so that it points at the new pseudo-terminal. That is the second
    // arrival, with still one departure.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(pty->slaveName(), link));
    QTRY_COMPARE(countEvents(spy, link, 1), 2);
    QCOMPARE(countEvents(spy, link, 0), 1);
}

void TestPortWatcher::pathPresentWhenWatchedIsNoArrival()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");
    QVERIFY(QFile::link(pty.slaveName(), link));

    PortWatcher detector;
    // An interval of 0 runs no timer, so every report here comes from the explicit poll calls.
    detector.SetPollInterval(0);
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);
    // Watching the same path twice keeps a single entry, so its changes are not reported twice.
    detector.watchPath(link);
    detector.watchPath(link);
    QCOMPARE(detector.watchedPaths(), QStringList{link});
    // The path already existed when it was watched, so neither poll reports an arrival: the first
    // state seen is the starting point.
    detector.poll();
    detector.poll();
    QCOMPARE(countEvents(spy, link), 0);

    QVERIFY(QFile::remove(link));
    // Removing that pre-existing path is still reported as one departure.
    detector.poll();
    QCOMPARE(countEvents(spy, link, 0), 1);
    QCOMPARE(countEvents(spy, link, 1), 0);
}

void TestPortWatcher::unwatchedPathIsNotReported()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");

    PortWatcher detector;
    detector.SetPollInterval(0);
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);
    detector.watchPath(link);
    // After unwatchPath, neither the link's creation nor its removal is reported, even across
    // explicit polls.
    detector.unwatchPath(link);
    QVERIFY(detector.watchedPaths().isEmpty());

    QVERIFY(QFile::link(pty.slaveName(), link));
    detector.poll();
    QVERIFY(QFile::remove(link));
    detector.poll();
    QCOMPARE(countEvents(spy, link), 0);
}

void TestPortWatcher::zeroIntervalStopsPolling()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("display-link");

    PortWatcher detector;
    // A new watcher starts at DefaultPollInterval.
    QCOMPARE(detector.PollInterval(), PortWatcher::DefaultPollInterval);
    detector.SetPollInterval(0);
    detector.watchPath(link);
    QSignalSpy spy(&detector, &PortWatcher::OnComDetect);
    QVERIFY(QFile::link(pty.slaveName(), link));

    // Only an explicit look reports it; turning the timer back on finds nothing new after.
    QCoreApplication::processEvents();
    // With the timer off, processing events runs no poll, so the new link is not yet reported.
    QCOMPARE(countEvents(spy, link), 0);
    detector.poll();
    QCOMPARE(countEvents(spy, link, 1), 1);
    // Turning the timer back on keeps the state the last poll saw. Only the removal is news, and
    // the arrival is not repeated.
    detector.SetPollInterval(50);
    QVERIFY(QFile::remove(link));
    QTRY_COMPARE(countEvents(spy, link, 0), 1);
    QCOMPARE(countEvents(spy, link, 1), 1);
}

QTEST_GUILESS_MAIN(TestPortWatcher)
#include "tst_portwatcher.moc"
