// Protects animated GIFs in and out of the Movie Maker, with ImageMagick as the independent
// writer and reader: frames composited as a viewer shows them, delays kept to the pause bounds,
// exact colours up to 256 and the 8-bit reduction beyond, looping or playing once, and bad or
// oversized GIFs refused with a sentence and nothing written.
#include "ProgramRun.h"
#include "TestPictures.h"
#include "csource/ColorReduction.h"
#include "movie/GifAnimation.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// ImageMagick, the independent reader and writer of GIFs.
ProgramRun runTool(const QString &program, const QStringList &args)
{
    // Forwards to runProgram; callers read the exit code and the captured standard output from the
    // ProgramRun it returns.
    return runProgram(program, args);
}

bool haveImageMagick()
{
    // Both tools must be on the search path. When either is missing, initTestCase skips, and that
    // skips every test function in this class, including the ones that never call them.
    return !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty();
}

QByteArray le16(int value)
{
    // Each 16-bit field of a GIF is stored low byte first. The quint16 cast keeps only the low 16
    // bits, so 5000 (0x1388) becomes the bytes 0x88 0x13.
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

// A GIF written byte by byte: a screen of width x height with a two-colour table and `frames`
// frames of one black pixel each (the smallest LZW stream: clear, index 0, end), each declaring a
// width of frameWidth.
QByteArray handMadeGif(int width, int height, int frames, int frameWidth = 1)
{
    // The screen's width and height are the only variable fields of the header. A caller can
    // therefore declare a screen larger than any frame, or one of 0 x 0, as huge-frame.gif does.
    QByteArray gif = QByteArray("GIF89a") + le16(width) + le16(height) +
                     QByteArray::fromHex("800000") + QByteArray::fromHex("000000FFFFFF");
    // The frame sits at 0,0 and is one row high. Only its width follows frameWidth, so with
    // frameWidth above 1 the frame declares more pixels than its one-pixel data gives.
    const QByteArray frame = QByteArray::fromHex("2C") + le16(0) + le16(0) + le16(frameWidth) +
                             le16(1) + QByteArray::fromHex("00") +
                             QByteArray::fromHex("0202440100");
    // Every frame is the same block repeated, so the count alone decides the file: 0 gives a GIF
    // with no frames, 5000 gives one with too many.
    for (int i = 0; i < frames; ++i)
        gif += frame;
    return gif + QByteArray::fromHex("3B");
}

QImage rgb(const QImage &picture)
{
    // Brings every picture to RGB32, so QCOMPARE always compares pictures of one format, whatever
    // format a PNG, a PPM or the reader produced.
    return picture.convertToFormat(QImage::Format_RGB32);
}

QList<int> delaysOf(const QList<GifAnimation::Frame> &frames)
{
    // Collected in frame order, so one QCOMPARE against a list checks every pause at once.
    QList<int> delays;
    for (const GifAnimation::Frame &frame : frames)
        delays << frame.delayMs;
    return delays;
}

} // namespace

class TestGifAnimation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every file of the test lives in m_dir, which QTemporaryDir removes along with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString savePng(const QString &name, const QImage &picture) const
    {
        const QString file = path(name);
        // The path is returned even when saving fails, so the convert call that uses it then fails
        // with its whole command line in the message.
        if (!picture.save(file, "PNG"))
            qWarning("cannot write %s", qPrintable(file));
        return file;
    }

    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // QVERIFY and QCOMPARE return only from this helper, so the test is marked failed but the
        // caller goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // convert with args, then the GIF it wrote; fails the test when convert fails.
    void convert(const QStringList &args) const
    {
        const ProgramRun r = runTool(QStringLiteral("convert"), args);
        // The message is the argument list joined by spaces, enough to rerun the command by hand.
        QVERIFY2(r.exitCode == 0, qPrintable(args.join(QLatin1Char(' '))));
    }

    // Frame index of gif as ImageMagick decodes it on its own.
    QImage frameByImageMagick(const QString &gif, int index) const
    {
        // PPM: a PNG would carry ImageMagick's gamma, which gives the image a colour space.
        const ProgramRun r =
            runTool(QStringLiteral("convert"),
                    {QStringLiteral("%1[%2]").arg(gif).arg(index), QStringLiteral("ppm:-")});
        // A failed convert gives a null QImage, so the QCOMPARE that follows fails instead of
        // comparing garbage. On success, out holds the PPM that convert wrote to standard output.
        return r.exitCode == 0 ? rgb(QImage::fromData(r.out, "PPM")) : QImage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!haveImageMagick())
            QSKIP("ImageMagick (convert, identify) is not installed");

        // The bad GIFs: an 80 x 12 GIF cut in its last frame's pixel data, a PNG named .gif, a
        // GIF of no frames, one of 5000, one too large for the Movie Maker, one larger than a
        // picture the editor opens.
        const QImage wide = TestPictures::randomPicture(80, 12, 200, 9);
        // A two-frame GIF of 80 x 12 whose second frame is the first mirrored. Its bytes are the
        // source of the damaged and header-only files below.
        convert({savePng("wide1.png", wide), savePng("wide2.png", wide.mirrored(true, false)),
                 path("whole.gif")});
        QFile whole(path("whole.gif"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray wholeBytes = whole.readAll();
        // Dropping the last 200 bytes leaves a GIF whose final frame's data ends early.
        writeBytes("damaged.gif", wholeBytes.left(wholeBytes.size() - 200));
        // Only the first nine bytes are kept, which stops inside the header.
        writeBytes("header.gif", wholeBytes.left(9));
        // PNG bytes under a .gif name, so a refusal here has to come from the content, not the
        // extension.
        QVERIFY(TestPictures::randomPicture(8, 8, 2, 1).save(path("picture.gif"), "PNG"));
        writeBytes("empty.gif", handMadeGif(8, 8, 0));
        writeBytes("many.gif", handMadeGif(1, 1, 5000));
        // Refused while 64 x 17, 64 x 1024 and 1280 x 16 are taken. So the refusal needs both
        // sides over, wider than 64 and higher than 16.
        convert({"-size", "65x17", "xc:red", path("65x17.gif")});
        writeBytes("huge.gif", handMadeGif(2000, 1, 1));
        // The screen is 0 x 0 and only the frame declares 3000 x 1. The error must name the
        // frame's size, so frames are measured on their own, not only the screen.
        writeBytes("huge-frame.gif", handMadeGif(0, 0, 1, 3000));
    }

    void importsEveryFrameWithItsDelay()
    {
        const QList<QImage> pictures = {TestPictures::randomPicture(12, 7, 5, 1),
                                        TestPictures::randomPicture(12, 7, 5, 2),
                                        TestPictures::randomPicture(12, 7, 5, 3)};
        convert({"-delay", "10", savePng("f1.png", pictures[0]), "-delay", "20",
                 savePng("f2.png", pictures[1]), "-delay", "30", savePng("f3.png", pictures[2]),
                 "-loop", "0", path("three.gif")});
        const GifAnimation::ReadResult read = GifAnimation::read(path("three.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.frames.size(), 3);
        // convert takes -delay in hundredths of a second: 10, 20 and 30 read back as 100, 200 and
        // 300 ms.
        QCOMPARE(delaysOf(read.frames), QList<int>({100, 200, 300}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(read.frames[i].picture, rgb(pictures[i]));
    }

    void compositesAFrameThatHoldsOnlyAChangedArea()
    {
        const QImage base = TestPictures::randomPicture(8, 8, 4, 7);
        QImage patch(2, 2, QImage::Format_RGB32);
        patch.fill(qRgb(0x12, 0xEE, 0x34));
        // -page +3+3 places the 2 x 2 patch at column 3, row 3 of the 8 x 8 screen.
        convert({"-delay", "10", savePng("base.png", base), "-page", "+3+3",
                 savePng("patch.png", patch), "-loop", "0", path("partial.gif")});
        // ImageMagick really stored the second frame as the 2 x 2 area alone.
        const ProgramRun sizes =
            runTool(QStringLiteral("identify"), {"-format", "%w %h %X %Y\n", path("partial.gif")});
        // identify prints each frame's own size and offset, so this proves the second frame holds
        // only the changed area.
        QCOMPARE(sizes.out, QByteArray("8 8 +0 +0\n2 2 +3 +3\n"));

        const GifAnimation::ReadResult read = GifAnimation::read(path("partial.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.frames.size(), 2);
        QImage expected = rgb(base);
        // The expected second frame is the base with the patch painted at 3,3. The reader must
        // composite a partial frame over the frame before it, not return the 2 x 2 area.
        QPainter(&expected).drawImage(3, 3, patch);
        QCOMPARE(read.frames[0].picture, rgb(base));
        QCOMPARE(read.frames[1].picture, expected);
    }

    void delaysAreKeptToThePauseBounds()
    {
        const QImage a = TestPictures::randomPicture(4, 4, 3, 1);
        const QImage b = TestPictures::randomPicture(4, 4, 3, 2);
        // Hundredths: 0 and 5 (50 ms) are below 100 ms, 6000 (60 s) above 50 s.
        convert({"-delay", "0", savePng("d1.png", a), "-delay", "5", savePng("d2.png", b), "-delay",
                 "0", savePng("d3.png", a), "-delay", "123", savePng("d4.png", b), "-delay", "6000",
                 savePng("d5.png", a), path("delays.gif")});
        const GifAnimation::ReadResult read = GifAnimation::read(path("delays.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        // The values are 0 and 5 raised to 100, 0 raised to 100, 123 hundredths kept as 1230 ms,
        // and 6000 hundredths (60000 ms) lowered to 50000.
        QCOMPARE(delaysOf(read.frames), QList<int>({100, 100, 100, 1230, 50000}));
    }

    void refusesBadGifsWithASentence_data()
    {
        // Each row gives a file in m_dir and a part of the sentence its refusal must contain.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("damaged") << "damaged.gif"
                                 << "is damaged";
        QTest::newRow("cut in its header") << "header.gif"
                                           << "is damaged";
        QTest::newRow("a PNG named .gif") << "picture.gif"
                                          << "is not a GIF file";
        QTest::newRow("no frames") << "empty.gif"
                                   << "holds no frames";
        QTest::newRow("wider than 64 and higher than 16") << "65x17.gif"
                                                          << "65 x 17 pixels";
        QTest::newRow("5000 frames") << "many.gif"
                                     << "holds 5000 frames";
        QTest::newRow("screen larger than 1280 x 1024") << "huge.gif"
                                                        << "2000 x 1 pixels";
        QTest::newRow("frame larger than 1280 x 1024") << "huge-frame.gif"
                                                       << "3000 x 1 pixels";
        // Never written in initTestCase, so this row covers a file that does not exist.
        QTest::newRow("missing") << "missing.gif"
                                 << "Cannot open the GIF file";
    }

    void refusesBadGifsWithASentence()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const GifAnimation::ReadResult read = GifAnimation::read(path(name));
        QVERIFY(!read.ok());
        QVERIFY(read.frames.isEmpty());
        QVERIFY2(read.error.contains(expected), qPrintable(read.error));
        // Besides the expected words, each refusal must name its file and end with a full stop.
        QVERIFY2(read.error.contains(name), qPrintable(read.error));
        QVERIFY(read.error.endsWith(QLatin1Char('.')));

        // Imported as rows, nothing is written.
        const QString folder = path(QStringLiteral("frames-") + name);
        // The lambda stands in for the frame encoder. The refusal must come back word for word,
        // with no rows.
        const GifAnimation::ImportResult imported = GifAnimation::importRows(
            path(name), folder, [](const QImage &) { return QByteArray("frame"); });
        QCOMPARE(imported.error, read.error);
        QVERIFY(imported.rows.isEmpty());
        // QDir::isEmpty also holds for a folder that was never made, so this passes whether or not
        // importRows created it.
        QVERIFY(QDir(folder).isEmpty(QDir::Files));
    }

    void takesThePicturesTheMovieMakerTakes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("64 x 1024") << QSize(64, 1024);
        QTest::newRow("1280 x 16") << QSize(1280, 16);
        QTest::newRow("64 x 17") << QSize(64, 17);
    }

    void takesThePicturesTheMovieMakerTakes()
    {
        QFETCH(QSize, size);
        const QImage picture = TestPictures::randomPicture(size.width(), size.height(), 3, 5);
        // Written as a single frame, so the pictures taken at the size edges are checked pixel for
        // pixel.
        convert({savePng("edge.png", picture), path("edge.gif")});
        const GifAnimation::ReadResult read = GifAnimation::read(path("edge.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.frames.size(), 1);
        QCOMPARE(read.frames[0].picture, rgb(picture));
    }

    void writesWhatImageMagickReads_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::newRow("loop") << true;
        QTest::newRow("once") << false;
    }

    void writesWhatImageMagickReads()
    {
        QFETCH(bool, loop);
        // 256 colours stay exact; the pauses round to the nearest 10 ms, 60000 is kept to 50000.
        QImage many(16, 16, QImage::Format_RGB32);
        // Red runs through 0..255, so all 256 pixels of the 16 x 16 picture are distinct colours,
        // exactly a full GIF table.
        for (int i = 0; i < 256; ++i)
            many.setPixel(i % 16, i / 16, qRgb(i, 255 - i, (i * 7) & 0xFF));
        const QList<GifAnimation::Frame> frames = {
            {TestPictures::randomPicture(16, 16, 4, 1), 100},
            {many, 1235},
            {TestPictures::randomPicture(16, 16, 2, 3), 60000},
        };
        QString error;
        // An empty result means encode failed, with the reason in error.
        const QByteArray bytes = GifAnimation::encode(frames, loop, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        writeBytes("out.gif", bytes);

        const ProgramRun identify =
            runTool(QStringLiteral("identify"), {"-format", "%T %w %h\n", path("out.gif")});
        QCOMPARE(identify.exitCode, 0);
        // %T is the delay in hundredths. 100 ms gives 10, 1235 ms rounds to 124, and 60000 ms is
        // lowered to 50000, giving 5000.
        QCOMPARE(identify.out, QByteArray("10 16 16\n124 16 16\n5000 16 16\n"));
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(frameByImageMagick(path("out.gif"), i), rgb(frames[i].picture));
        const ProgramRun verbose =
            runTool(QStringLiteral("identify"), {"-verbose", path("out.gif") + "[0]"});
        // ImageMagick reports Iterations: 0 for a GIF that loops forever. For a GIF played once,
        // the NETSCAPE2.0 block must be absent altogether.
        QCOMPARE(verbose.out.contains("Iterations: 0"), loop);
        QCOMPARE(bytes.contains("NETSCAPE2.0"), loop);

        // And back in: the same pictures and pauses.
        const GifAnimation::ReadResult read = GifAnimation::read(path("out.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        // The written 124 hundredths read back as 1240 ms, not the 1235 given.
        QCOMPARE(delaysOf(read.frames), QList<int>({100, 1240, 50000}));
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(read.frames[i].picture, rgb(frames[i].picture));
    }

    void reducesMoreThan256ColoursAsThe8BitMode()
    {
        // 257 colours: one too many for a GIF's table.
        QImage picture(20, 20, QImage::Format_RGB32);
        for (int i = 0; i < 400; ++i)
            picture.setPixel(i % 20, i / 20, qRgb(i % 257, (i % 257) / 2, 255 - i % 257));
        QString error;
        writeBytes("reduced.gif", GifAnimation::encode({{picture, 100}}, true, &error));
        // Reducing colours is not a failure, so encode leaves error empty.
        QVERIFY(error.isEmpty());
        QImage reduced = picture;
        ColorReduction::reduce(reduced, ColorReduction::Palette256);
        // The 8-bit reduction must really change the picture, otherwise the next comparison would
        // not show that a reduction took place.
        QVERIFY(reduced != picture);
        QCOMPARE(frameByImageMagick(path("reduced.gif"), 0), rgb(reduced));
    }

    void writesEnabledRowsInOrderAndRefusesMissingPictures()
    {
        const QImage a = TestPictures::randomPicture(8, 4, 3, 1);
        const QImage b = TestPictures::randomPicture(8, 4, 3, 2);
        QList<MovieRow> rows = {
            {true, "b.png", "8x4", 300, savePng("rb.png", b), {}},
            {false, "a.png", "8x4", 200, savePng("ra.png", a), {}},
            {true, "a.png", "8x4", 40, path("ra.png"), {}},
        };
        // Only the two enabled rows are written, in row order. The disabled middle row is left
        // out.
        QVERIFY(GifAnimation::writeRows(path("rows.gif"), rows, true).isEmpty());
        const GifAnimation::ReadResult read = GifAnimation::read(path("rows.gif"));
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.frames.size(), 2);
        QCOMPARE(read.frames[0].picture, rgb(b));
        QCOMPARE(read.frames[1].picture, rgb(a));
        // The third row's 40 ms pause is raised to the 100 ms minimum.
        QCOMPARE(delaysOf(read.frames), QList<int>({300, 100}));

        // A picture gone: said, and the GIF written before stays whole.
        QFile rowsGif(path("rows.gif"));
        QVERIFY(rowsGif.open(QIODevice::ReadOnly));
        const QByteArray before = rowsGif.readAll();
        rowsGif.close();
        rows[2].picturePath = path("gone.png");
        // Rows are counted from 1 in the message. The GIF on disk must stay as the earlier call
        // wrote it.
        const QString error = GifAnimation::writeRows(path("rows.gif"), rows, true);
        QVERIFY2(error.contains(QStringLiteral("row 3")), qPrintable(error));
        QVERIFY(rowsGif.open(QIODevice::ReadOnly));
        QCOMPARE(rowsGif.readAll(), before);

        rows[0].enabled = rows[2].enabled = false;
        // With no row enabled, this exact sentence comes back and no file is created.
        QCOMPARE(GifAnimation::writeRows(path("none.gif"), rows, true),
                 QStringLiteral("There aren't any pictures enabled on Timeline"));
        QVERIFY(!QFile::exists(path("none.gif")));
    }

    void importWritesNumberedPicturesWithoutReplacingAny()
    {
        const QImage a = TestPictures::randomPicture(6, 5, 4, 1);
        const QImage b = TestPictures::randomPicture(6, 5, 4, 2);
        convert({"-delay", "25", savePng("i1.png", a), savePng("i2.png", b), path("walk.gif")});
        const QString folder = path(QStringLiteral("project"));
        QVERIFY(QDir().mkpath(folder));
        // A picture already named walk_001.png forces the importer to choose another name for the
        // first frame.
        QFile existing(QDir(folder).filePath(QStringLiteral("walk_001.png")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("someone's picture");
        existing.close();

        const GifAnimation::ImportResult imported =
            GifAnimation::importRows(path("walk.gif"), folder, [](const QImage &picture) {
                return QByteArray::number(picture.width() * 100 + picture.height());
            });
        QVERIFY2(imported.ok(), qPrintable(imported.error));
        QCOMPARE(imported.rows.size(), 2);
        // Names are the GIF's base name plus a three-digit frame number. The clash with
        // walk_001.png adds _2, while walk_002.png is free.
        QCOMPARE(imported.rows[0].fileName, QStringLiteral("walk_001_2.png"));
        QCOMPARE(imported.rows[1].fileName, QStringLiteral("walk_002.png"));
        for (int i = 0; i < 2; ++i) {
            const MovieRow &row = imported.rows[i];
            QVERIFY(row.enabled);
            QCOMPARE(row.picturePath, QDir(folder).filePath(row.fileName));
            QCOMPARE(rgb(QImage(row.picturePath)), rgb(i == 0 ? a : b));
            QCOMPARE(row.resolution, QStringLiteral("6x5"));
            // -delay 25 covers both frames that follow it, so both pause 250 ms.
            QCOMPARE(row.pauseMs, 250);
            QCOMPARE(row.frame, QByteArray("605"));
        }
        QVERIFY(existing.open(QIODevice::ReadOnly));
        // The picture already in the folder is left exactly as it was.
        QCOMPARE(existing.readAll(), QByteArray("someone's picture"));
    }
};

QTEST_MAIN(TestGifAnimation)
#include "tst_gifanimation.moc"
