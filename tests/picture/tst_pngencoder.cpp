// Protects the fast PNG writer: what it writes reads back with the same pixels in any reader
// (Qt's here), for odd sizes and flat or noisy pictures, and saving a photo-sized picture as
// PNG goes through it without changing a pixel.
#include "TestPictures.h"
#include "picture/PictureFile.h"
#include "picture/PngEncoder.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPngEncoder : public QObject
{
    Q_OBJECT

private slots:
    void readsBackTheSamePixels_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("1 x 1") << TestPictures::randomPicture(1, 1, 1, 1);
        QTest::newRow("odd 37 x 5, noisy") << TestPictures::randomPicture(37, 5, 1000, 2);
        QImage flat(300, 300, QImage::Format_RGB32);
        flat.fill(qRgb(12, 200, 7));
        QTest::newRow("flat 300 x 300") << flat;
        QTest::newRow("1280 x 1024, 40 colours") << TestPictures::randomPicture(1280, 1024, 40, 3);
        // A picture whose alpha would be dropped by the file: only the colours count.
        QImage translucent = TestPictures::randomPicture(20, 9, 30, 4);
        translucent = translucent.convertToFormat(QImage::Format_ARGB32);
        translucent.setPixel(3, 3, qRgba(10, 20, 30, 40));
        QTest::newRow("alpha ignored") << translucent;
        QTest::newRow("palette picture")
            << TestPictures::randomPicture(17, 17, 10, 5).convertToFormat(QImage::Format_Indexed8);
    }

    void readsBackTheSamePixels()
    {
        QFETCH(QImage, picture);
        const QByteArray file = PngEncoder::encodeRgb(picture);
        QVERIFY(file.startsWith("\x89PNG\r\n\x1a\n"));
        QImage back;
        QVERIFY(back.loadFromData(file, "PNG"));
        QCOMPARE(back.size(), picture.size());
        QVERIFY(!back.hasAlphaChannel());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(back.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF);
    }

    void nullPictureGivesNoFile() { QVERIFY(PngEncoder::encodeRgb(QImage()).isEmpty()); }

    void savingALargePictureKeepsEveryPixel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.png"));
        const QImage picture = TestPictures::randomPicture(640, 480, 5000, 6);
        QVERIFY(PictureFile::save(path, PictureFile::Format::Png, picture, {}).ok);
        const QImage back(path);
        QVERIFY(back.convertToFormat(QImage::Format_RGB32) == picture);
        // A failed write leaves a clear reason, as with Qt's writer.
        const PictureFile::SaveResult refused = PictureFile::save(
            dir.filePath(QStringLiteral("missing/big.png")), PictureFile::Format::Png, picture, {});
        QVERIFY(!refused.ok);
        QVERIFY(refused.message.contains(QStringLiteral("big.png")));
    }
};

QTEST_MAIN(TestPngEncoder)
#include "tst_pngencoder.moc"
