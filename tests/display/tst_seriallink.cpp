// Protects the serial link: bytes reach a real pseudo-terminal exactly as queued (raw, line ends,
// checksum, RS-485, UTF-8), in order and complete; received text, events on the UI thread,
// failures (missing port, unplugged adapter) and the UI thread's waits.
#include "PtyPair.h"

#include "display/SerialLink.h"
#include "display/SerialLinkWorker.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

namespace {

// Brings a link up on pty with the program's raw configuration.
bool bringUp(SerialLink &link, const PtyPair &pty, bool raw = true)
{
    // Port and baud rate are set before the link is activated. In raw mode AutoCR is off and the
    // line end is empty, so the wire carries exactly the bytes given to SendString.
    link.SetComPort(pty.slaveName());
    link.SetBaudRate(QStringLiteral("500000"));
    if (raw) {
        link.SetAutoCR(false);
        link.SetLineEnd(QString());
    }
    // The spy exists before SetConnected, so an OnConnected emitted during the call is already
    // counted. Only if none came does the helper wait, for up to three seconds.
    QSignalSpy connected(&link, &SerialLink::OnConnected);
    link.SetActive(true);
    link.SetConnected(true);
    return connected.count() > 0 || connected.wait(3000);
}

// Joins the byte-array argument of every OnRxString in order. Tests can then compare received text
// without caring how it was split across events.
QByteArray concat(const QSignalSpy &spy)
{
    QByteArray all;
    for (const QList<QVariant> &args : spy)
        all += args.at(0).toByteArray();
    return all;
}

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void translateLineEnd_data();
    void translateLineEnd();
    void errorDescriptions();
    void codePage();
    void openAndClose();
    void rawBytesUnchanged_data();
    void rawBytesUnchanged();
    void lineEnd_data();
    void lineEnd();
    void otherSendOperations();
    void framing_data();
    void framing();
    void utf8Sending();
    void manyStringsInOrder();
    void purgeTxDropsQueue();
    void receivedText_data();
    void receivedText();
    void droppedWhileDown();
    void missingPort();
    void unplugAndReopen();
    void disconnectServesEvents();
    void stalledWriteGivenUpAtFourthFailure();
    void keepAlive();
    void ownerClose();
    void streamedBytesComeInBoundedBlocks_data();
    void streamedBytesComeInBoundedBlocks();
    void closeLetsAStuckWorkerGo();
};

void TestSerialLink::defaults()
{
    SerialLink link;
    QCOMPARE(link.Active(), false);
    QCOMPARE(link.Connected(), false);
    QCOMPARE(link.BaudRate(), QStringLiteral("9600"));
    QCOMPARE(link.DataBits(), QStringLiteral("8"));
    QCOMPARE(link.ParityBits(), prNone);
    QCOMPARE(link.StopBits(), sbOneStopBit);
    QCOMPARE(link.LineEnd(), QStringLiteral("#CR"));
    QCOMPARE(link.AutoCR(), true);
    QCOMPARE(link.RxBIN(), false);
    QCOMPARE(link.CheckDoubleCRend(), false);
    QCOMPARE(link.DoubleCRstring(), QStringLiteral("#5A5A#"));
    QVERIFY(link.ATCommands().isEmpty());
    QCOMPARE(link.RTS(), true);
    QCOMPARE(link.DTR(), true);
    QCOMPARE(link.AT_WORK(), false);
    QCOMPARE(link.UseMsgQueuesFromThread(), true);
    QCOMPARE(link.DoNotAddEnterOnRxEvent(), false);
    QCOMPARE(link.CheckInterval(), 5000);
    QCOMPARE(link.CheckCmd(), QStringLiteral("AT"));
    QCOMPARE(link.EnableCheckTimer(), false);
    QCOMPARE(link.UseCRC(), false);
    QCOMPARE(link.RS485adr(), QString());
    QCOMPARE(link.UseRS485(), false);
    QCOMPARE(link.GeneralCall(), false);
    QCOMPARE(link.UTF8(), false);
    // A link without a worker reports queue -1. Later tests use this to tell a link that is down
    // from one with an empty queue (0).
    QCOMPARE(link.GetQueue(), -1);
    QCOMPARE(link.GetLine(), QByteArray());
    // Sending on a link that was never opened returns 0.
    QCOMPARE(link.SendString("x"), 0);
    // RTS can also be read as a Qt property named _RTS.
    QCOMPARE(link.property("_RTS").toBool(), true);
}

void TestSerialLink::translateLineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // "#CR" and "#LF" stand for bytes 13 and 10 wherever they appear, and only in upper case. Any
    // other character passes through unchanged.
    QTest::newRow("CR") << "#CR" << QByteArray("\r");
    QTest::newRow("CR LF") << "#CR#LF" << QByteArray("\r\n");
    QTest::newRow("LF CR") << "#LF#CR" << QByteArray("\n\r");
    QTest::newRow("other characters") << "x#CRy" << QByteArray("x\ry");
    QTest::newRow("lower case is literal") << "#cr" << QByteArray("#cr");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestSerialLink::translateLineEnd()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(SerialLink::TranslateLineEnd(text), bytes);
}

void TestSerialLink::errorDescriptions()
{
    // Codes 1 and 9991 get the "err - " prefix with the given text. Codes 9997 and 10003 are
    // described by code number and error name, ignoring the text.
    QCOMPARE(SerialLink::ErrorDescription(1, "No such file"), QStringLiteral("err - No such file"));
    QCOMPARE(SerialLink::ErrorDescription(9991, "x"), QStringLiteral("err - x"));
    QCOMPARE(SerialLink::ErrorDescription(9997, "x"),
             QStringLiteral("9997 - Synaser Eror: ErrTimeout"));
    QCOMPARE(SerialLink::ErrorDescription(10003, ""),
             QStringLiteral("10003 - Synaser Eror: ErrTxFull"));
    QCOMPARE(SerialLink::ErrorName(9992), QStringLiteral("ErrAlreadyInUse"));
}

void TestSerialLink::codePage()
{
    // "Zażółć" in Windows-1250 and in UTF-8.
    const QByteArray cp("Za\xBF\xF3\xB3\xE6");
    const QByteArray utf8 = QStringLiteral("Zażółć").toUtf8();
    QCOMPARE(SerialLink::Cp1250ToUtf8(cp), utf8);
    QCOMPARE(SerialLink::Utf8ToCp1250(utf8), cp);
    // All 256 byte values survive the trip to UTF-8 and back, so the conversion loses or merges no
    // Windows-1250 byte.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    QCOMPARE(SerialLink::Utf8ToCp1250(SerialLink::Cp1250ToUtf8(every)), every);
}

void TestSerialLink::openAndClose()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialLink link;
    QSignalSpy active(&link, &SerialLink::OnActive);
    QSignalSpy disconnected(&link, &SerialLink::OnDisconnected);
    QSignalSpy ended(&link, &SerialLink::OnThreadEnd);
    QSignalSpy errors(&link, &SerialLink::OnComError);
    QVERIFY(bringUp(link, pty));
    QCOMPARE(link.Active(), true);
    QCOMPARE(link.Connected(), true);
    // An open link with nothing sent has queue 0, not -1.
    QCOMPARE(link.GetQueue(), 0);
    QCOMPARE(active.count(), 1);

    link.SetConnected(false);
    // The wait has served the worker's report: the events have run by the time it returns.
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(ended.count(), 1);
    // OnActive has fired twice: once when the link came up and once when it went down.
    QCOMPARE(active.count(), 2);
    QCOMPARE(link.Active(), false);
    QCOMPARE(link.Connected(), false);
    QCOMPARE(link.GetQueue(), -1);
    QCOMPARE(errors.count(), 0);
}

void TestSerialLink::rawBytesUnchanged_data()
{
    QTest::addColumn<QByteArray>("frame");
    // NUL, LF, CR and 255 are bytes that line-end handling or string termination would alter. The
    // last row is 32 copies of all 256 values (8192 bytes).
    QTest::newRow("0 10 13 255") << QByteArray("\x00\x0A\x0D\xFF", 4);
    QTest::newRow("CR LF pairs") << QByteArray("\r\n\n\r\r\r");
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    QTest::newRow("every byte") << every;
    QTest::newRow("8192 bytes") << every.repeated(32);
}

void TestSerialLink::rawBytesUnchanged()
{
    QFETCH(QByteArray, frame);
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    QSignalSpy progress(&link, &SerialLink::OnTxProgress);
    link.SendString(frame);
    // A marker after the frame shows that nothing was appended in between.
    link.SendString("END");
    // Exactly the frame plus the three marker bytes are read, so any byte added after the frame
    // would show as a mismatch before "END".
    const QByteArray got = pty.readBytes(frame.size() + 3);
    QCOMPARE(got, frame + "END");
    // There is one OnTxProgress per string. Once both strings have gone, FTxProgress is back to 0
    // and the queue is empty.
    QTRY_COMPARE(progress.count(), 2);
    QCOMPARE(link.FTxProgress, 0);
    QCOMPARE(link.GetQueue(), 0);
}

void TestSerialLink::lineEnd_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QByteArray>("wire");
    // With "#CR#LF", "AB" and "END" each get CR LF appended. Blanks alone or an empty text add
    // nothing, and ";#LF" appends a semicolon and then LF.
    QTest::newRow("CR then LF") << "#CR#LF" << QByteArray("AB\r\nEND\r\n");
    QTest::newRow("CR") << "#CR" << QByteArray("AB\rEND\r");
    QTest::newRow("two blanks") << "  " << QByteArray("ABEND");
    QTest::newRow("empty") << "" << QByteArray("ABEND");
    QTest::newRow("text and LF") << ";#LF" << QByteArray("AB;\nEND;\n");
}

void TestSerialLink::lineEnd()
{
    QFETCH(QString, lineEnd);
    QFETCH(QByteArray, wire);
    PtyPair pty;
    SerialLink link;
    // Outside raw mode AutoCR keeps its default, so SetLineEnd alone decides what follows each
    // string.
    QVERIFY(bringUp(link, pty, false));
    link.SetLineEnd(lineEnd);
    QSignalSpy sent(&link, &SerialLink::OnSendStr);
    link.SendString("AB");
    link.SendString("END");
    QCOMPARE(pty.readBytes(wire.size()), wire);
    // OnSendStr carries each string without its line end, and FStrBuf holds the last string sent.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray("AB"));
    QCOMPARE(link.FStrBuf, QByteArray("END"));
}

void TestSerialLink::otherSendOperations()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty, false));
    QSignalSpy sent(&link, &SerialLink::OnSendStr);
    // Neither the line end nor OnSendStr.
    link.SendStringWithoutLineEnd("raw");
    QCOMPARE(link.FStrBuf, QByteArray("raw"));
    // The settings it makes last beyond the call.
    link.SendStringEx("ex", QStringLiteral("#END#"), true);
    // "raw" goes out bare. "ex" sent with AutoCR true ends in CR, while the given "#END#" becomes
    // DoubleCRstring and is not sent.
    QCOMPARE(pty.readBytes(6), QByteArray("rawex\r"));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(link.AutoCR(), true);
    QCOMPARE(link.DoubleCRstring(), QStringLiteral("#END#"));
    QCOMPARE(link.CheckDoubleCRend(), true);
    // An empty text with false sends "no" bare and turns off AutoCR and CheckDoubleCRend for later
    // sends.
    link.SendStringEx("no", QString(), false);
    QCOMPARE(pty.readBytes(2), QByteArray("no"));
    QCOMPARE(link.AutoCR(), false);
    QCOMPARE(link.CheckDoubleCRend(), false);
}

void TestSerialLink::framing_data()
{
    QTest::addColumn<bool>("crc");
    QTest::addColumn<bool>("rs485");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("generalCall");
    QTest::addColumn<QByteArray>("wire");
    // With the checksum, the text is sent as "$#", a number, "@", the text and CR. RS-485 puts one
    // address byte before that, and a general call uses 0xFF instead of the address.
    QTest::newRow("checksum AB") << true << false << "" << false << QByteArray("$#131@AB\r");
    QTest::newRow("checksum, address 5")
        << true << true << "5" << false << QByteArray("\x05$#131@AB\r");
    QTest::newRow("checksum, general call")
        << true << true << "5" << true << QByteArray("\xFF$#131@AB\r");
    QTest::newRow("checksum, address not a number")
        << true << true << "abc" << false << QByteArray("\x10$#131@AB\r");
    QTest::newRow("address without checksum") << false << true << "7" << false
                                              << QByteArray("\x07"
                                                            "AB");
    QTest::newRow("general call without checksum") << false << true << "7" << true
                                                   << QByteArray("\xFF"
                                                                 "AB");
}

void TestSerialLink::framing()
{
    QFETCH(bool, crc);
    QFETCH(bool, rs485);
    QFETCH(QString, address);
    QFETCH(bool, generalCall);
    QFETCH(QByteArray, wire);
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    link.SetUseCRC(crc);
    link.SetUseRS485(rs485);
    link.SetRS485adr(address);
    // The second argument of SendString selects the general call.
    link.SendString("AB", generalCall);
    QCOMPARE(pty.readBytes(wire.size()), wire);
    // Once the queue has drained, an empty readAvailable shows that nothing follows the expected
    // bytes.
    QTRY_COMPARE(link.GetQueue(), 0);
    QCOMPARE(pty.readAvailable(), QByteArray());
}

void TestSerialLink::utf8Sending()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    link.SetUTF8(true);
    // With UTF8 on, the bytes given are read as Windows-1250 and sent converted: 0xB9 and 0xEA
    // arrive as the UTF-8 of "ą" and "ę".
    link.SendString("\xB9\xEA!");
    const QByteArray wire = QStringLiteral("ąę!").toUtf8();
    QCOMPARE(pty.readBytes(wire.size()), wire);
}

void TestSerialLink::manyStringsInOrder()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    QSignalSpy progress(&link, &SerialLink::OnTxProgress);
    // 1000 strings of 780 bytes (780000 in all). Each starts with its index padded to six digits
    // and is filled from its index and position, so a lost, repeated or reordered string changes
    // the result.
    constexpr int Count = 1000;
    constexpr int Size = 780;
    QByteArray expected;
    for (int i = 0; i < Count; ++i) {
        QByteArray frame = QByteArray::number(i).rightJustified(6, '0');
        for (int k = frame.size(); k < Size; ++k)
            frame += char((i * 31 + k) & 0xFF);
        expected += frame;
        link.SendString(frame);
    }
    const QByteArray got = pty.readBytes(expected.size(), 30000);
    QCOMPARE(got.size(), expected.size());
    QVERIFY(got == expected);
    QTRY_COMPARE(progress.count(), Count);
    // The last OnTxProgress carries 0, with no string left to send.
    QCOMPARE(progress.last().at(0).toInt(), 0);
}

void TestSerialLink::purgeTxDropsQueue()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    QSignalSpy connected(&link, &SerialLink::OnConnected);
    QSignalSpy errors(&link, &SerialLink::OnComError);
    // Nobody reads the master yet, so the kernel's buffer fills and the strings pile up.
    const QByteArray frame(780, 'x');
    // 400 strings of 780 bytes make 312000 bytes, far more than the pseudo-terminal takes while
    // unread.
    for (int i = 0; i < 400; ++i)
        link.SendString(frame);
    // The wait ends once some strings have gone and the rest are waiting. GetLine then returns the
    // head string still to be sent.
    QTRY_VERIFY(link.GetQueue() > 0 && link.GetQueue() < 400);
    QCOMPARE(link.GetLine(), frame);
    // PurgeTx empties the queue at once. The fresh OnConnected spy then counts the port being
    // opened again.
    link.PurgeTx();
    QCOMPARE(link.GetQueue(), 0);
    QCOMPARE(link.GetLine(), QByteArray());
    // The port was reopened with the current settings and still carries strings.
    QTRY_COMPARE(connected.count(), 1);
    // Discards what reached the pseudo-terminal before the purge, so only later bytes are
    // collected.
    pty.readAvailable();
    link.SendString("TAIL");
    QByteArray got;
    QTRY_VERIFY((got += pty.readAvailable()).endsWith("TAIL"));
    // Fewer than the 312000 queued bytes arrived, so the purged strings were not sent.
    QVERIFY(got.size() < 400 * 780);
    QCOMPARE(errors.count(), 0);
}

void TestSerialLink::receivedText_data()
{
    QTest::addColumn<bool>("autoCR");
    QTest::addColumn<bool>("noEnter");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QByteArray>("delivered");
    QTest::newRow("raw") << false << false << false << QByteArray("\x00\x0D\x0A\xFFok", 6)
                         << QByteArray("\x00\x0D\x0A\xFFok", 6);
    QTest::newRow("lines") << true << false << false << QByteArray("one\rtwo\r")
                           << QByteArray("one\rtwo\r");
    QTest::newRow("lines without terminator")
        << true << true << false << QByteArray("one\rtwo\r") << QByteArray("onetwo");
    QTest::newRow("leading LF dropped")
        << true << false << false << QByteArray("\nabc\r") << QByteArray("abc\r");
    QTest::newRow("utf8 lines") << true << false << true << QStringLiteral("ąę\r").toUtf8()
                                << QByteArray("\xB9\xEA\r");
}

void TestSerialLink::receivedText()
{
    QFETCH(bool, autoCR);
    QFETCH(bool, noEnter);
    QFETCH(bool, utf8);
    QFETCH(QByteArray, incoming);
    QFETCH(QByteArray, delivered);
    PtyPair pty;
    SerialLink link;
    // bringUp runs in raw mode exactly when AutoCR is off, so autoCR decides whether received text
    // is split into lines.
    QVERIFY(bringUp(link, pty, !autoCR));
    link.SetDoNotAddEnterOnRxEvent(noEnter);
    link.SetUTF8(utf8);
    // The lambda notes whether every OnRxString ran on the test's own thread, which plays the UI
    // thread here.
    QThread *uiThread = QThread::currentThread();
    bool onUiThread = true;
    connect(&link, &SerialLink::OnRxString, this,
            [&] { onUiThread = onUiThread && QThread::currentThread() == uiThread; });
    QSignalSpy rx(&link, &SerialLink::OnRxString);
    QVERIFY(pty.write(incoming));
    QTRY_COMPARE(concat(rx), delivered);
    QVERIFY(onUiThread);
    // AT_WORK becomes true once text has arrived, and FRxString holds the last piece delivered.
    QCOMPARE(link.AT_WORK(), true);
    QCOMPARE(link.FRxString, rx.last().at(0).toByteArray());
}

void TestSerialLink::droppedWhileDown()
{
    PtyPair pty;
    SerialLink link;
    link.SetComPort(pty.slaveName());
    link.SetAutoCR(false);
    // Connected but no worker: the string is dropped without notice.
    link.SetConnected(true);
    QSignalSpy sent(&link, &SerialLink::OnSendStr);
    link.SendString("lost");
    // No OnSendStr and the queue still -1: nothing was kept for later.
    QCOMPARE(sent.count(), 0);
    QCOMPARE(link.GetQueue(), -1);
    // The same link then comes up normally, and reading four bytes yields "kept", so "lost" never
    // reached the wire.
    QVERIFY(bringUp(link, pty));
    link.SendString("kept");
    QCOMPARE(pty.readBytes(4), QByteArray("kept"));
}

void TestSerialLink::missingPort()
{
    SerialLink link;
    link.SetComPort(QStringLiteral("/dev/pixlorn-no-such-port"));
    QSignalSpy errors(&link, &SerialLink::OnComError);
    QSignalSpy disconnected(&link, &SerialLink::OnDisconnected);
    QSignalSpy connected(&link, &SerialLink::OnConnected);
    link.SetActive(true);
    link.SetConnected(true);
    // One failed open ends the attempt: no retries, so one error before the disconnection.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
    QCOMPARE(errors.count(), 1);
    // The error text is the "err - " prefix followed by a non-empty description.
    QVERIFY(errors.first().at(1).toString().startsWith(QStringLiteral("err - ")));
    QVERIFY(errors.first().at(1).toString().size() > 6);
    QCOMPARE(connected.count(), 0);
    // Active falls back to false by itself once the attempt ends.
    QTRY_COMPARE(link.Active(), false);
    QCOMPARE(link.Connected(), false);
}

void TestSerialLink::unplugAndReopen()
{
    auto pty = std::make_unique<PtyPair>();
    SerialLink link;
    QVERIFY(bringUp(link, *pty));
    QSignalSpy errors(&link, &SerialLink::OnComError);
    QSignalSpy disconnected(&link, &SerialLink::OnDisconnected);
    // A stream of frames is going out when the adapter goes.
    QTimer stream;
    // A 2 ms timer keeps queueing 780-byte frames. Five frames are read first, so writes are in
    // progress when closeMaster imitates the adapter going away.
    connect(&stream, &QTimer::timeout, &link, [&] { link.SendString(QByteArray(780, 'f')); });
    stream.start(2);
    QVERIFY(pty->readBytes(780 * 5).size() >= 780 * 5);
    pty->closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
    QVERIFY(errors.count() >= 1);
    QVERIFY(!errors.first().at(1).toString().isEmpty());
    // The hang-up ended the link, not writes that stalled until they were given up (that way
    // the worker and the port would stay).
    for (const QList<QVariant> &args : errors)
        QVERIFY2(args.at(0).toInt() != int(SerialLink::ErrTimeout),
                 qPrintable(args.at(1).toString()));
    // Once the hang-up has ended the worker, Active falls back to false without any call from the
    // test.
    QTRY_COMPARE(link.Active(), false);
    stream.stop();

    // The link opens again when asked, here on a new adapter.
    PtyPair second;
    // The same SerialLink object comes up again, on a second pseudo-terminal.
    QVERIFY(bringUp(link, second));
    link.SendString("again");
    QCOMPARE(second.readBytes(5), QByteArray("again"));
}

void TestSerialLink::disconnectServesEvents()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    // A zero-interval timer counts passes of this thread's event loop.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(0);
    int ticksAtDisconnect = -1;
    // Records the tick count when OnDisconnected runs; it stays -1 if that event never runs.
    connect(&link, &SerialLink::OnDisconnected, this, [&] { ticksAtDisconnect = ticks; });
    QSignalSpy workerEnded(&link, &SerialLink::OnThreadEnd);
    link.SetConnected(false);
    // It returned because the worker ended, not because its bounded wait ran out.
    QCOMPARE(workerEnded.count(), 1);
    QVERIFY(ticksAtDisconnect >= 0);
    // The timer of this thread kept firing while it waited for the worker.
    QVERIFY(ticks > 0);
    QCOMPARE(link.Active(), false);
}

void TestSerialLink::stalledWriteGivenUpAtFourthFailure()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    QSignalSpy errors(&link, &SerialLink::OnComError);
    QSignalSpy disconnected(&link, &SerialLink::OnDisconnected);
    // Nobody reads the master: the kernel's buffer fills and the head string stops moving.
    const QByteArray frame(780, 's');
    for (int i = 0; i < 400; ++i)
        link.SendString(frame);
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, 3000);
    // The queue length at the first error is kept, to show afterwards that strings were removed.
    const int queued = link.GetQueue();
    QVERIFY(queued > 0);
    // Three failures keep the head; the fourth drops it and reports the link down.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
    // Exactly five errors, each with code ErrTimeout and a description starting with its 9997
    // text.
    QCOMPARE(errors.count(), 5);
    for (const QList<QVariant> &args : errors) {
        QCOMPARE(args.at(0).toInt(), int(SerialLink::ErrTimeout));
        QVERIFY(
            args.at(1).toString().startsWith(QStringLiteral("9997 - Synaser Eror: ErrTimeout")));
    }
    QVERIFY(link.GetQueue() < queued);
    QCOMPARE(link.Connected(), false);
    // The worker and the open port stay.
    QCOMPARE(link.Active(), true);
}

void TestSerialLink::keepAlive()
{
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty));
    QSignalSpy timeOut(&link, &SerialLink::OnATTimeOut);
    QSignalSpy disconnected(&link, &SerialLink::OnDisconnected);
    // A 50 ms interval makes the keep-alive go out quickly; CheckCmd is still its default "AT".
    link.SetCheckInterval(50);
    link.SetEnableCheckTimer(true);
    // The keep-alive string goes out unchanged, without a line end.
    QCOMPARE(pty.readBytes(2, 2000), QByteArray("AT"));
    // Nobody answers: the time-out closes the link.
    QTRY_VERIFY_WITH_TIMEOUT(timeOut.count() >= 1, 2000);
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(link.Connected(), false);
    // The check timer is turned off before the link goes out of scope.
    link.SetEnableCheckTimer(false);
}

void TestSerialLink::ownerClose()
{
    PtyPair pty;
    auto link = std::make_unique<SerialLink>();
    QVERIFY(bringUp(*link, pty));
    QSignalSpy disconnected(link.get(), &SerialLink::OnDisconnected);
    // OwnerClose reports the disconnection before it returns and leaves the queue at -1.
    link->OwnerClose();
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(link->GetQueue(), -1);
    // Destroying a running link is as safe.
    QVERIFY(bringUp(*link, pty));
    link->SendString("bye");
    // Destroys the link while its worker runs and a string may still be queued.
    link.reset();
}

void TestSerialLink::streamedBytesComeInBoundedBlocks_data()
{
    QTest::addColumn<bool>("lines");
    // The binary row runs in raw mode. The line row uses AutoCR with a stream that contains no CR.
    QTest::newRow("binary") << false;
    QTest::newRow("a line without end") << true;
}

void TestSerialLink::streamedBytesComeInBoundedBlocks()
{
    QFETCH(bool, lines);
    // A device that sends without a pause: far more than one block, never idle long enough
    // to end one, and (as a line) never a line end. Made before the link comes up, so that
    // ThreadSanitizer's history of the link's start is not pushed out by these 4 MB of writes.
    QByteArray stream(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < stream.size(); ++i)
        stream[i] = char('a' + (i * 7 + i / 4099) % 26);
    PtyPair pty;
    SerialLink link;
    QVERIFY(bringUp(link, pty, !lines));
    QSignalSpy rx(&link, &SerialLink::OnRxString);
    // The writes run on their own thread, so this thread's event loop keeps delivering OnRxString
    // while the pseudo-terminal is fed.
    std::thread device([&] { pty.write(stream); });
    QTRY_COMPARE_WITH_TIMEOUT(concat(rx).size(), stream.size(), 30000);
    device.join();
    QCOMPARE(concat(rx), stream);
    // No single OnRxString carries more than 64 KiB, however long the device sends without a
    // pause.
    for (const QList<QVariant> &args : rx)
        QVERIFY2(args.at(0).toByteArray().size() <= 64 * 1024,
                 qPrintable(QString::number(args.at(0).toByteArray().size())));
}

void TestSerialLink::closeLetsAStuckWorkerGo()
{
    PtyPair pty;
    auto link = std::make_unique<SerialLink>();
    QVERIFY(bringUp(*link, pty));
    QSignalSpy disconnected(link.get(), &SerialLink::OnDisconnected);
    // The QPointer becomes null when the worker object is deleted, which shows below when it has
    // ended.
    QPointer<SerialLinkWorker> worker = link->m_worker;
    QVERIFY(worker);
    // The worker's next pass blocks on its queue, as in a driver call that does not return.
    worker->FTCS.lock();
    // 250 ms gives the worker time to reach the held lock before the close.
    QTest::qWait(250);
    link->OwnerClose();
    // Closing came back without the worker: it still runs, nobody killed it.
    QVERIFY(!link->m_worker);
    QVERIFY(worker && worker->isRunning());
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(link->Active(), false);
    QCOMPARE(link->GetQueue(), -1);

    // Once its call returns it ends on its own, tells the link nothing more and is deleted.
    worker->FTCS.unlock();
    // After the lock is released, the worker has up to five seconds to end and be deleted.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 5000);
    QCOMPARE(disconnected.count(), 1);

    // The link opens again with a fresh worker.
    QVERIFY(bringUp(*link, pty));
    link->SendString("again");
    QCOMPARE(pty.readBytes(5), QByteArray("again"));
    link.reset();
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
