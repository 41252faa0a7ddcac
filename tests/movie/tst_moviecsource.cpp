// Protects the animation's C source: it compiles for an AVR microcontroller as it stands, and
// program memory then holds every frame byte for byte, the lengths, the pauses and the count.
#include "movie/MovieCSource.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the low `bytes` bytes of `value`, least significant first, as AVR program memory stores
// integers; little(50000, 2) gives 0x50 0xC3, since 50000 is 0xC350.
QByteArray little(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Merges stdout and stderr so that a failed step hands back the compiler's diagnostics for the
// test message. The result is true only if the program ends within 60 s with a normal exit and
// code 0. The output is read in every case.
bool run(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

} // namespace

class TestMovieCSource : public QObject
{
    Q_OBJECT

private slots:
    // The project name "2 hearts.mproj" becomes the prefix "_2_hearts_mproj_" on every array. An
    // empty name falls back to "movie". Bytes print as 0x.. hex and lines end in CRLF.
    void textNamesItsArrays()
    {
        const QByteArray text =
            MovieCSource::generate({{QByteArray("\x01\x02\x00\x00\x00\x00\xFF", 7), 250}},
                                   QStringLiteral("2 hearts.mproj"));
        QVERIFY(text.contains("const uint8_t _2_hearts_mproj_frame_0[7] PROGMEM = {"));
        QVERIFY(text.contains("0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF"));
        QVERIFY(text.contains("_2_hearts_mproj_pauses_ms[1] PROGMEM = {250};"));
        QVERIFY(text.contains("const uint16_t _2_hearts_mproj_count = 1;"));
        QVERIFY(text.contains("\r\n"));
        QVERIFY(MovieCSource::generate({}, QString()).contains("const uint16_t movie_count = 0;"));
    }

    void compilesAndHoldsTheFrames()
    {
        const QString gcc = QStandardPaths::findExecutable(QStringLiteral("avr-gcc"));
        const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("avr-objcopy"));
        // Skips rather than fails, so machines without the AVR toolchain still pass the other
        // tests.
        if (gcc.isEmpty() || objcopy.isEmpty())
            QSKIP(
                "avr-gcc or avr-objcopy is not installed (scripts/install-deps.sh installs them)");
        // 40 * 1024 / 8 = 5120 bytes, so the length needs more than one byte. The pattern i * 37
        // keeps the bytes varied, so a misplaced byte would break the match below.
        QByteArray big(40 * 1024 / 8, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char((i * 37) & 0xFF);
        // The 50000 ms pause still fits a 16-bit value (at most 65535).
        const QList<MovieCSource::Frame> frames = {
            {QByteArray("\x01\x10\x00\x00\x00\x00\xAA\xBB\xCC", 9), 100},
            {big, 50000},
            {QByteArray("\x02\x20\x05\x00\x06\x00\x11", 7), 333},
        };
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("movie.c"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(MovieCSource::generate(frames, QStringLiteral("anim")));
        f.close();
        const QString object = dir.filePath(QStringLiteral("movie.o"));
        const QString binary = dir.filePath(QStringLiteral("progmem.bin"));
        QString out;
        // -Werror makes any warning in the generated source fail the test.
        QVERIFY2(run(gcc,
                     {"-mmcu=atmega2560", "-Os", "-Wall", "-Werror", "-c", source, "-o", object},
                     &out),
                 qPrintable(out));
        // Dumps only the raw .progmem.data section, so the checks below see exactly what was
        // placed in program memory.
        QVERIFY2(run(objcopy, {"-O", "binary", "-j", ".progmem.data", object, binary}, &out),
                 qPrintable(out));
        QFile bin(binary);
        QVERIFY(bin.open(QIODevice::ReadOnly));
        const QByteArray progmem = bin.readAll();
        for (const MovieCSource::Frame &frame : frames)
            QVERIFY(progmem.contains(frame.bytes));
        // The lengths must sit next to each other as 32-bit little-endian values in frame order:
        // 9, 5120, 7.
        QVERIFY(progmem.contains(little(9, 4) + little(quint32(big.size()), 4) + little(7, 4)));
        // The pauses are stored as consecutive 16-bit values: 100, 50000, 333.
        QVERIFY(progmem.contains(little(100, 2) + little(50000, 2) + little(333, 2)));
    }
};

QTEST_MAIN(TestMovieCSource)
#include "tst_moviecsource.moc"
