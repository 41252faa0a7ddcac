// Protects the picture document without any window: every edit is one undoable step that says
// where it changed, undo and redo give the pictures back, opening and saving keep the file's
// facts and the "changed since kept" state, and a failed open or save changes nothing.
#include "TestEnvironment.h"
#include "picture/PictureDocument.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

class TestPictureDocument : public QObject
{
    Q_OBJECT
private slots:
    void editIsOneUndoableStepWithItsArea()
    {
        PictureDocument doc;
        doc.setPicture(filled(8, 4, qRgb(0, 0, 0)));
        QSignalSpy changed(&doc, &PictureDocument::changed);
        {
            PictureDocument::Edit edit(doc);
            edit.picture().setPixel(2, 1, qRgb(255, 0, 0));
            edit.touched(QRect(2, 1, 1, 1));
            QCOMPARE(changed.count(), 0); // said once, when the edit ends
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toRect(), QRect(2, 1, 1, 1));
        QVERIFY(doc.canUndo());
        QVERIFY(!doc.canRedo());

        QVERIFY(doc.undo());
        QCOMPARE(doc.picture().pixel(2, 1), qRgb(0, 0, 0));
        QCOMPARE(changed.last().at(0).toRect(), QRect(0, 0, 8, 4));
        QVERIFY(doc.canRedo());
        QVERIFY(doc.redo());
        QCOMPARE(doc.picture().pixel(2, 1), qRgb(255, 0, 0));
        QVERIFY(!doc.redo());
    }

    void editThatChangesTheSizeReportsTheWholePicture()
    {
        PictureDocument doc;
        doc.setPicture(filled(8, 4, qRgb(1, 2, 3)));
        QSignalSpy changed(&doc, &PictureDocument::changed);
        {
            PictureDocument::Edit edit(doc);
            edit.replace(filled(4, 8, qRgb(9, 9, 9)));
            edit.touched(QRect(0, 0, 1, 1));
        }
        QCOMPARE(changed.last().at(0).toRect(), QRect(0, 0, 4, 8));
        QVERIFY(doc.undo());
        QCOMPARE(doc.size(), QSize(8, 4));
    }

    void modifiedFollowsWhatWasKept()
    {
        PictureDocument doc;
        doc.setPicture(filled(3, 3, qRgb(5, 5, 5)));
        doc.markUnmodified();
        QVERIFY(!doc.isModified());
        {
            PictureDocument::Edit edit(doc);
            edit.picture().setPixel(0, 0, qRgb(6, 6, 6));
        }
        QVERIFY(doc.isModified());
        QVERIFY(doc.undo());
        QVERIFY(!doc.isModified()); // back where it was kept
        // Only the pixel format changed (24 bits for the C source): no change of the picture.
        doc.setPicture(doc.picture().convertToFormat(QImage::Format_RGB888));
        QVERIFY(!doc.isModified());
        doc.setPicture(filled(3, 4, qRgb(5, 5, 5)));
        QVERIFY(doc.isModified());
    }

    void openingAndSaving()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(filled(5, 2, qRgb(10, 20, 30)).save(png));
        const QString jpg = dir.filePath(QStringLiteral("b.jpg"));
        QVERIFY(filled(5, 2, qRgb(200, 20, 30)).save(jpg, "JPG", 60));

        PictureDocument doc;
        doc.setPicture(filled(1, 1, 0));
        QSignalSpy changed(&doc, &PictureDocument::changed);
        QVERIFY(doc.load(png, {}).ok());
        QCOMPARE(doc.size(), QSize(5, 2));
        QCOMPARE(doc.openedAs(), QStringLiteral("png"));
        QVERIFY(!doc.isModified());
        QCOMPARE(changed.count(), 1);
        QVERIFY(doc.fileName().isEmpty()); // the caller names the file once the open succeeds

        QVERIFY(doc.load(jpg, {}).ok());
        QCOMPARE(doc.openedAs(), QStringLiteral("jpg"));
        QCOMPARE(doc.jpegSettings().quality, 60);

        // A refused open changes nothing.
        const QImage before = doc.picture();
        QVERIFY(!doc.load(dir.filePath(QStringLiteral("missing.png")), {}).ok());
        QCOMPARE(doc.picture(), before);
        QCOMPARE(doc.openedAs(), QStringLiteral("jpg"));

        {
            PictureDocument::Edit edit(doc);
            edit.picture().fill(qRgb(0, 255, 0));
        }
        QVERIFY(doc.isModified());
        // A failed save leaves the picture modified; a good one keeps it.
        QVERIFY(!doc.save(dir.filePath(QStringLiteral("no/such/dir/c.png")),
                          PictureFile::Format::Png, {})
                     .ok);
        QVERIFY(doc.isModified());
        const QString out = dir.filePath(QStringLiteral("c.bmp"));
        QVERIFY(doc.save(out, PictureFile::Format::Bmp, {}).ok);
        QVERIFY(!doc.isModified());
        QCOMPARE(QImage(out).pixel(4, 1), qRgb(0, 255, 0));
    }

    void fileNameChangesAreSaidOnce()
    {
        PictureDocument doc;
        QSignalSpy spy(&doc, &PictureDocument::fileNameChanged);
        doc.setFileName(QStringLiteral("/x/a.png"));
        doc.setFileName(QStringLiteral("/x/a.png"));
        doc.setFileName(QString());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(doc.fileName(), QString());
    }

private:
    TestEnvironment m_env;
};

QTEST_MAIN(TestPictureDocument)
#include "tst_picturedocument.moc"
