// Protects the real (Qt) side of the dialog seam: the file type a user picks in Qt's own file
// dialog comes back as the filter index the save commands write by, with the name as typed; the
// colour dialog starts from the colour given, shown also as the first custom colour.
#include "TestEnvironment.h"
#include "app/DialogProvider.h"
#include "picture/PictureFile.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The list position of each filter, counted from 1, is its filter index: PNG is 1, BMP 2 and JPG
// 3. Each entry is a bracketed caption followed by its pattern, and filterIndexOf below matches
// either form.
const QStringList saveFilters = {QStringLiteral("(PNG file *.png) (*.png)"),
                                 QStringLiteral("(BMP file *.bmp) (*.bmp)"),
                                 QStringLiteral("(JPG file *.jpg) (*.jpg)")};

// What the user does in the open dialog: picks a file type, types a name, presses the button.
struct UserInDialog {
    // Zero-based combo row the user picks; row 0 is filter index 1, so expectedIndex in the data
    // is always typeRow + 1.
    int typeRow = 0;
    // Text put into the name field, with or without an extension; the answer's path must carry it
    // unchanged.
    QString typedName;
    // When true, the dialog is rejected right after the starting row is recorded, so neither the
    // type nor the name is touched.
    bool cancel = false;
    // Set as soon as a QFileDialog is found; each test checks it so an answer that came without
    // any dialog cannot pass.
    bool sawDialog = false;
    // Combo row shown when the dialog was found; it stays -1 if the dialog's widgets were not
    // found.
    int shownRowAtStart = -1;
};

// Schedules the user's actions for 20 ms later. The timer fires inside the modal dialog's event
// loop. If no QFileDialog is modal yet, the callback reschedules itself and keeps polling until
// one is. It must be called before saveFile, which blocks until the dialog closes; the
// UserInDialog it points to must stay alive until then.
void actWhenDialogShows(UserInDialog *user)
{
    // Using qApp as the context object drops the callback if the application object is destroyed
    // first.
    QTimer::singleShot(20, qApp, [user] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            actWhenDialogShows(user);
            return;
        }
        user->sawDialog = true;
        // Looks up Qt's own dialog widgets by object name; they exist only because initTestCase
        // turned native dialogs off.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Rejecting when a widget is missing closes the dialog instead of leaving the test
        // hanging; shownRowAtStart stays -1, so the comparisons fail.
        if (!types || !name) {
            dialog->reject();
            return;
        }
        user->shownRowAtStart = types->currentIndex();
        if (user->cancel) {
            dialog->reject();
            return;
        }
        // setCurrentIndex does not emit activated, the signal a user's own pick emits, so it is
        // emitted by hand on the next line.
        types->setCurrentIndex(user->typeRow);
        emit types->activated(user->typeRow);
        name->setText(user->typedName);
        // Accepting ends the modal loop, so saveFile returns with the type and the name just set.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class TestDialogProvider : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before every other test in this class.
    void initTestCase()
    {
        // Qt's own dialog, never a platform one, so the test sees the same widgets everywhere.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // install(nullptr) is the same call other tests make in cleanup after scripting the
        // dialogs, so current() below is not a scripted provider.
        DialogProvider::install(nullptr);
    }

    // The last two rows show that the type's extension is added only when the typed name lacks it:
    // "b.bmp" stays as it is, while "d.bmp" under JPG becomes "d.bmp.jpg". expectedFormat is the
    // name QImageReader gives the detected content, which is "jpeg" for the JPG type.
    void savingWithEachType_data()
    {
        QTest::addColumn<int>("typeRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<QByteArray>("expectedFormat");
        QTest::newRow("PNG, bare name") << 0 << "a" << 1 << "a.png" << QByteArray("png");
        QTest::newRow("BMP, bare name") << 1 << "b" << 2 << "b.bmp" << QByteArray("bmp");
        QTest::newRow("BMP, with .bmp") << 1 << "b.bmp" << 2 << "b.bmp" << QByteArray("bmp");
        QTest::newRow("JPG, bare name") << 2 << "c" << 3 << "c.jpg" << QByteArray("jpeg");
        QTest::newRow("JPG over a .bmp name")
            << 2 << "d.bmp" << 3 << "d.bmp.jpg" << QByteArray("jpeg");
    }

    void savingWithEachType()
    {
        QFETCH(int, typeRow);
        QFETCH(QString, typed);
        QFETCH(int, expectedIndex);
        QFETCH(QString, expectedFile);
        QFETCH(QByteArray, expectedFormat);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FileDialogRequest request;
        request.caption = QStringLiteral("Save SOURCE IMAGE");
        request.folder = dir.path();
        request.filters = saveFilters;
        // Starting at index 1 puts the dialog on the PNG row, so the PNG row changes nothing and
        // still must answer 1.
        request.filterIndex = 1;

        UserInDialog user;
        user.typeRow = typeRow;
        user.typedName = typed;
        // Armed before saveFile, because saveFile does not return until the scripted user has
        // closed the dialog.
        actWhenDialogShows(&user);
        const FileDialogAnswer answer = DialogProvider::current().saveFile(nullptr, request);

        QVERIFY(user.sawDialog);
        QCOMPARE(answer.filterIndex, expectedIndex);
        // The path comes back exactly as typed; any extension is added afterwards by PictureFile,
        // not by the dialog.
        QCOMPARE(answer.path, dir.filePath(typed));

        // What the save commands then write: the type decides extension and format.
        const QString finalName =
            PictureFile::withExtensionForFilter(answer.path, answer.filterIndex);
        QCOMPARE(finalName, dir.filePath(expectedFile));
        // Each of the three indices must map to a writable format, or the dereference below would
        // be invalid.
        const auto format = PictureFile::formatForFilterIndex(answer.filterIndex);
        QVERIFY(format.has_value());
        QImage picture(5, 4, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 60));
        QVERIFY(PictureFile::save(finalName, *format, picture, {}).ok);
        QImageReader reader(finalName);
        // The format is judged by the bytes, so "d.bmp.jpg" is shown to be JPEG by its content
        // rather than by its suffix.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), expectedFormat);
    }

    // The index chosen last is the one the dialog starts with next time.
    void startsWithTheGivenType()
    {
        // Filter indices 1, 2 and 3 must appear as combo rows 0, 1 and 2 when the dialog opens.
        for (int index : {1, 2, 3}) {
            FileDialogRequest request;
            request.caption = QStringLiteral("Save SCALED IMAGE");
            request.folder = QDir::tempPath();
            request.filters = saveFilters;
            request.filterIndex = index;
            UserInDialog user;
            user.cancel = true;
            actWhenDialogShows(&user);
            const FileDialogAnswer answer = DialogProvider::current().saveFile(nullptr, request);
            QVERIFY(user.sawDialog);
            // Rejecting the dialog must give an answer that is not accepted.
            QVERIFY(!answer.accepted());
            QCOMPARE(user.shownRowAtStart, index - 1);
        }
    }

    // Shows how a reported filter is matched: the whole filter, its caption alone or the caption
    // with surrounding spaces all find their entry. Anything unmatched, including an empty string,
    // falls back to 1, the first filter.
    void filterIndexFromWhatTheDialogReports_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole filter") << "(BMP file *.bmp) (*.bmp)" << 2;
        QTest::newRow("caption shown") << "(JPG file *.jpg)" << 3;
        QTest::newRow("caption with spaces") << " (BMP file *.bmp) " << 2;
        QTest::newRow("unknown") << "Something else (*.xyz)" << 1;
        QTest::newRow("empty") << "" << 1;
    }

    void filterIndexFromWhatTheDialogReports()
    {
        QFETCH(QString, reported);
        QFETCH(int, expected);
        QCOMPARE(filterIndexOf(saveFilters, reported), expected);
    }

    void colourDialogStartsFromTheGivenColour_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK gives the colour chosen") << true;
        QTest::newRow("cancel gives none") << false;
    }
    void colourDialogStartsFromTheGivenColour()
    {
        QFETCH(bool, accept);
        // Custom colour 0 is first set to white, so finding start there afterwards proves that
        // color() wrote it.
        QColorDialog::setCustomColor(0, Qt::white);
        const QColor start(0x12, 0x34, 0x56);
        const QColor chosen(0xAB, 0xCD, 0xEF);
        bool sawDialog = false;
        QColor shownAtStart;
        // Unlike actWhenDialogShows, this runs only once: if no colour dialog is modal after 20
        // ms, sawDialog stays false and the test fails. The captured locals outlive the callback
        // because color() returns only after the dialog closes.
        QTimer::singleShot(20, qApp, [&] {
            auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            sawDialog = true;
            shownAtStart = dialog->currentColor();
            // The chosen colour is set before either button, so a rejected dialog must still
            // answer nothing even though a current colour exists.
            dialog->setCurrentColor(chosen);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const std::optional<QColor> answer =
            DialogProvider::current().color(nullptr, start, QStringLiteral("Pen color"));
        QVERIFY(sawDialog);
        QCOMPARE(shownAtStart, start);
        QCOMPARE(QColorDialog::customColor(0), start);
        // An accepted dialog gives the chosen colour and a rejected one gives nullopt.
        QCOMPARE(answer, accept ? std::optional<QColor>(chosen) : std::nullopt);
    }

private:
    TestEnvironment m_env;
};

QTEST_MAIN(TestDialogProvider)
#include "tst_dialogprovider.moc"
