// Protects that the saved C source compiles for an AVR microcontroller and that the array it places
// in program memory holds exactly the resolution, palette and pixels of the picture, in all modes.
#include "TestPictures.h"
#include "csource/CSourceGenerator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using CSourceGenerator::Mode;

// Registers Mode with the meta-type system so it can be a test data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(CSourceGenerator::Mode)

using TestPictures::randomPicture;

namespace {

// Worked example: in true colour the array is 02 00 01 00 00 00 FF 00 00 00 00 FF. In palette mode
// it is 02 00 01 00 06 00, then FF 00 00 00 00 FF, then the indices 00 01. In grayscale the two
// entries become 4C 4C 4C and 1C 1C 1C, since (77 * 255) >> 8 = 76 and (29 * 255) >> 8 = 28.
QImage redBlue()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

// Writes the low 16 bits of v, low byte first: 300 gives 2C 01.
void append16(QByteArray &bytes, int v)
{
    bytes.append(char(v & 0xFF));
    bytes.append(char((v >> 8) & 0xFF));
}

// The array the picture must give, worked out here from the pixels alone. The palette modes are
// only fed pictures of at most 236 colours, which the 8-bit reduction keeps exactly, and the
// grayscale colour is the reduction's integer formula.
QByteArray expectedArray(const QImage &picture, Mode mode)
{
    const int w = picture.width();
    const int h = picture.height();
    QByteArray bytes;
    append16(bytes, w);
    append16(bytes, h);
    if (mode == Mode::TrueColor) {
        // In true colour the third field is 0 and no palette follows. Each pixel is then three
        // bytes, red, green, blue, row after row.
        append16(bytes, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = picture.pixel(x, y);
                bytes.append(char(qRed(c)));
                bytes.append(char(qGreen(c)));
                bytes.append(char(qBlue(c)));
            }
        return bytes;
    }
    QList<QRgb> colours;
    QByteArray indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha is dropped so that two pixels differing only in alpha share one entry.
            QRgb c = picture.pixel(x, y) & 0xFFFFFF;
            if (mode == Mode::Grayscale) {
                // The weights sum to 256, so white gives (256 * 255) >> 8 = 255 and black gives 0.
                const int g = (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
                c = qRgb(g, g, g) & 0xFFFFFF;
            }
            // Entries are numbered in the order colours are first met, scanning rows top to
            // bottom; each index is one byte, so this holds for at most 256 colours.
            qsizetype i = colours.indexOf(c);
            if (i < 0) {
                i = colours.size();
                colours << c;
            }
            indices.append(char(i));
        }
    // The third field counts palette bytes, three per colour: two colours give 6.
    append16(bytes, int(colours.size()) * 3);
    for (const QRgb c : colours) {
        bytes.append(char(qRed(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qBlue(c)));
    }
    return bytes + indices;
}

} // namespace

// Each row writes the generated text to a C file, compiles it for an ATmega328P, extracts the
// program-memory section as raw bytes and compares those bytes with expectedArray.
class TestAvrCompile : public QObject
{
    Q_OBJECT

    QString m_gcc;
    // Both paths are set in initTestCase and stay empty when the tool is missing, in which case no
    // row runs.
    QString m_objcopy;

    // Runs program and fails the test with its output when it does not exit with 0.
    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        // Merged channels make the warning show the tool's diagnostics whichever stream they use;
        // a run longer than 60 seconds counts as failed.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            qWarning().noquote() << program << args.join(QLatin1Char(' ')) << "\n"
                                 << QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // Runs once before every row; QSKIP here skips the whole test case, rather than failing
        // it, when the cross tools are absent.
        m_gcc = QStandardPaths::findExecutable(QStringLiteral("avr-gcc"));
        m_objcopy = QStandardPaths::findExecutable(QStringLiteral("avr-objcopy"));
        if (m_gcc.isEmpty() || m_objcopy.isEmpty())
            QSKIP("avr-gcc or avr-objcopy is not installed (Debian packages gcc-avr, avr-libc, "
                  "binutils-avr; scripts/install-deps.sh installs them): the generated C source "
                  "was not compiled.");
    }

    void arrayInProgramMemory_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<Mode>("mode");
        // The file name the array name is derived from: empty, with a directory, with two dots,
        // and with a space, a leading digit and non-ASCII bytes.
        QTest::addColumn<QString>("file");
        QTest::newRow("true, worked example") << redBlue() << Mode::TrueColor << "";
        QTest::newRow("palette, worked example") << redBlue() << Mode::Palette << "";
        QTest::newRow("gray, worked example") << redBlue() << Mode::Grayscale << "";
        QTest::newRow("true, 64x16")
            << randomPicture(64, 16, 200, 1) << Mode::TrueColor << "/pictures/sign.png";
        QTest::newRow("palette, 64x16, 200 colours")
            << randomPicture(64, 16, 200, 2) << Mode::Palette << "photo.small.bmp";
        QTest::newRow("gray, 64x16")
            << randomPicture(64, 16, 200, 3) << Mode::Grayscale << "3 hearts-\xC3\xA4.png";
        QTest::newRow("palette, 5 colours, 7x3")
            << randomPicture(7, 3, 5, 4) << Mode::Palette << "five.png";
        QTest::newRow("true, 300x2")
            << randomPicture(300, 2, 50, 5) << Mode::TrueColor << "wide.png";
    }
    void arrayInProgramMemory()
    {
        QFETCH(QImage, picture);
        QFETCH(Mode, mode);
        QFETCH(QString, file);

        // The directory and everything written into it are removed when dir goes out of scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = CSourceGenerator::arrayNameForFile(file);
        const QByteArray header = CSourceGenerator::generateSavedText(picture, mode, name);
        const QString source = dir.filePath(QStringLiteral("picture.c"));
        const QString object = dir.filePath(QStringLiteral("picture.o"));
        const QString binary = dir.filePath(QStringLiteral("progmem.bin"));
        {
            QFile c(source);
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write("#include <avr/pgmspace.h>\r\n");
            c.write(header);
        }
        // -Werror turns any warning the generated code raises into a failed row; -c stops at the
        // object file.
        QVERIFY(run(m_gcc, {QStringLiteral("-mmcu=atmega328p"), QStringLiteral("-Wall"),
                            QStringLiteral("-Wextra"), QStringLiteral("-Werror"),
                            QStringLiteral("-c"), source, QStringLiteral("-o"), object}));
        // Only the .progmem.data section is copied, as raw bytes, so the file holds exactly the
        // data placed in program memory.
        QVERIFY(
            run(m_objcopy, {QStringLiteral("-O"), QStringLiteral("binary"), QStringLiteral("-j"),
                            QStringLiteral(".progmem.data"), object, binary}));
        QFile bin(binary);
        QVERIFY(bin.open(QIODevice::ReadOnly));
        QCOMPARE(bin.readAll(), expectedArray(picture, mode));

        // The symbol carries the array name the editor derives from the file.
        QProcess nm;
        // This check is optional: when avr-nm is not found or fails, the symbol is not checked. In
        // nm's output " R " marks a symbol in a read-only data section, and the name ends the
        // line.
        nm.start(QStandardPaths::findExecutable(QStringLiteral("avr-nm")), {object});
        if (nm.waitForFinished(60000) && nm.exitCode() == 0)
            QVERIFY2(nm.readAll().contains(" R " + name.toLatin1() + "\n"), qPrintable(name));
    }
};

// Runs the tests under a QCoreApplication, since none of them needs a GUI.
QTEST_GUILESS_MAIN(TestAvrCompile)
#include "tst_avr_compile.moc"
