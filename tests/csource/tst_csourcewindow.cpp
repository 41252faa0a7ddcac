// Protects the C source window as the user drives it: generation from the main window and in
// each mode with the colour preview, copy, "Copy only data", "Save as", "clear", "Mono B&W",
// Escape, reading edited text back into the picture, the highlighting colours, and the whole
// text of a large picture in the buttons' hands while the editor still loads it.
#include "Controls.h"
#include "EditorSteps.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/CSourceHighlighter.h"
#include "csource/CSourceWindow.h"
#include "picture/ImageControl.h"
#include "picture/PictureView.h"

#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Red and blue side by side: the worked example of the array format.
QImage redBlue()
{
    // Red at (0, 0) and blue at (1, 0). The generated text for this picture is checked byte for
    // byte in generateButtonShowsTheTrueColourText.
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 255));
    return img;
}

// Far more than 256 colours, so the 8-bit preview must change the view.
QImage manyColours()
{
    // Red is x * 6 + 1 and green is y * 6 + 2, so each of the 40 columns and each of the 40 rows
    // has its own value, and all 1600 pixels have different colours.
    QImage img(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y, qRgb(x * 6 + 1, y * 6 + 2, (x * y) % 251));
    return img;
}

// Masks off the alpha byte, so two pixels that differ only in alpha count as one colour.
int distinctColours(const QImage &img)
{
    QSet<QRgb> set;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            set.insert(img.pixel(x, y) & 0xFFFFFF);
    return int(set.size());
}

} // namespace

// QtTest runs init before each private slot and cleanup after it, so every test starts with
// cleared settings, a new scripted dialog provider and a new set of windows.
class TestCsourceWindow : public QObject
{
    Q_OBJECT

private:
    // Gives the scratch folder under root() where the save tests write, and clears the stored
    // settings before each test.
    TestEnvironment env;
    std::unique_ptr<AppWindows> windows;
    // Set again in init. It records the file requests and messages the windows make, and it
    // answers file dialogs from fileAnswers.
    ScriptedDialogs *dialogs = nullptr;

    MainWindow *form() { return windows->mainWindow; }
    CSourceWindow *window() { return windows->cSource; }
    // The editor that holds the generated text, looked up by its object name in the C source
    // window.
    CSourceEditor *memo() { return control<CSourceEditor>(window(), "Memo1"); }
    QString text() { return memo()->toPlainText(); }
    // A button of the C source window.
    QPushButton *button(const char *name) { return control<QPushButton>(window(), name); }
    // Clicks the main window's tool button that generates the text and shows the C source window.
    void generate() { control<QToolButton>(form(), "btnGenCsource")->click(); }

    // The picture as the view shows it: one sample in the middle of each block.
    QImage viewPixels()
    {
        // Worked example: at magnification 4, a 2 x 1 picture is an 8 x 4 view, and picture pixel
        // (1, 0) is read at view point (6, 2).
        const int s = form()->view().magnification();
        const QImage view = control<ImageControl>(form(), "Image2")->image();
        QImage out(view.width() / s, view.height() / s, QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.setPixel(x, y, view.pixel(x * s + s / 2, y * s + s / 2));
        return out;
    }

private slots:
    void init()
    {
        // Cleared before the windows are built, so they start from default settings rather than
        // those a previous test saved.
        env.clearSettings();
        // Installed before AppWindows is created, so every dialog the windows open goes to the
        // scripted provider.
        dialogs = ScriptedDialogs::install();
        windows = std::make_unique<AppWindows>();
        windows->mainWindow->show();
        // The controls are only driven once the main window reports its startup as complete.
        QTRY_VERIFY(windows->mainWindow->startupComplete());
    }

    void cleanup()
    {
        // Dropping the windows here is what lets the next test's init build a fresh set.
        windows.reset();
        DialogProvider::install(nullptr);
    }

    void generateButtonShowsTheTrueColourText()
    {
        form()->document().setPicture(redBlue());
        generate();
        QVERIFY(window()->isVisible());
        // The expected text for the 2 x 1 picture: the first four bytes give width 2 and height 1,
        // low byte first, then two zero bytes with no palette and three bytes per pixel. That
        // makes 4 + 2 + 6 = 12, the size in the declaration, and the last data line keeps its ", "
        // before the line break.
        QCOMPARE(text(), QStringLiteral("// Rozdzielczość obrazka: 2x1    True color - 24 bit\n"
                                        "const uint8_t picture[12] PROGMEM = {\n"
                                        "    0x02, 0x00, 0x01, 0x00, // Rozdzielczość\n"
                                        "    0x00, 0x00, // Liczba bajtów palety = 0\n"
                                        "    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, \n"
                                        "};"));
        // Generating again replaces the text; the name follows the picture's file.
        form()->document().setFileName(QStringLiteral("/x/heart.png"));
        // The file name is set only after the first generation, so the second text differs in its
        // array name. A count of one resolution line shows the text was replaced and not appended.
        generate();
        QVERIFY(text().startsWith(QStringLiteral("// Rozdzielczość obrazka: 2x1")));
        QVERIFY(text().contains(QStringLiteral("const uint8_t heart[12] PROGMEM = {")));
        QCOMPARE(text().count(QStringLiteral("Rozdzielczość obrazka")), 1);
    }

    void paletteModesPreviewWhileThePictureKeepsItsColours()
    {
        form()->document().setPicture(manyColours());
        // The view is refreshed so it shows the new picture before it is sampled.
        form()->refreshView();
        QCOMPARE(distinctColours(viewPixels()), 1600);
        // The palette button regenerates the text in that mode and also previews the reduced
        // colours in the view.
        button("btn256palette")->click();
        QVERIFY(text().contains(QStringLiteral("8-bit color/256 color palette")));
        QVERIFY(distinctColours(viewPixels()) <= 256);
        // The document still has all 1600 colours; only the view was reduced.
        QCOMPARE(distinctColours(form()->document().picture()), 1600);
        button("btnTrueColor")->click();
        QCOMPARE(distinctColours(viewPixels()), 1600);
        QVERIFY(text().contains(QStringLiteral("True color - 24 bit")));

        form()->document().setPicture(redBlue());
        // The grayscale text for red and blue must end with these bytes. The view shows red as
        // grey 0x4C4C4C while the document's pixel stays pure red.
        button("btnGrayscale")->click();
        QVERIFY(text().contains(QStringLiteral("    0x4C, 0x4C, 0x4C, 0x1C, 0x1C, 0x1C, \n"
                                               "    0x00, 0x01, \n};")));
        QCOMPARE(viewPixels().pixel(0, 0) & 0xFFFFFF, 0x4C4C4Cu);
        QCOMPARE(form()->document().picture().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    }

    void radioButtonsPreviewTheDisplayColourMode()
    {
        form()->document().setPicture(manyColours());
        // The main window's radio buttons change only the view. A grey pixel has equal red and
        // green, and the document keeps its 1600 colours.
        control<QRadioButton>(form(), "rbGrayscale")->click();
        const QImage gray = viewPixels();
        QCOMPARE(qRed(gray.pixel(5, 7)), qGreen(gray.pixel(5, 7)));
        QCOMPARE(distinctColours(form()->document().picture()), 1600);
        control<QRadioButton>(form(), "rbMono")->click(); // no reduction of its own
        // After the grayscale preview, choosing mono brings the view back to all 1600 colours.
        QCOMPARE(distinctColours(viewPixels()), 1600);
        control<QRadioButton>(form(), "rbPalette256color")->click();
        QVERIFY(distinctColours(viewPixels()) <= 256);
        control<QRadioButton>(form(), "rbTrueColor")->click();
        QCOMPARE(distinctColours(viewPixels()), 1600);
    }

    void copyAllAndOnlyData()
    {
        form()->document().setPicture(redBlue());
        generate();
        // Copy all puts CRLF line ends on the clipboard, plus one CRLF more at the end than the
        // editor text has.
        button("btnCopyAll")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString(text()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
                     QStringLiteral("\r\n"));
        // The data-only copy keeps just the hex lines with their line comments, drops the
        // declaration, the resolution comment and the closing brace, and removes every space, even
        // inside the comments.
        button("AdvGlowButton1")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("0x02,0x00,0x01,0x00,//Rozdzielczość\r\n"
                                "0x00,0x00,//Liczbabajtówpalety=0\r\n"
                                "0xFF,0x00,0x00,0x00,0x00,0xFF,\r\n"));
        // With no array in the editor the clipboard keeps what it had.
        button("AdvGlowButton4")->click();
        // AdvGlowButton4 has emptied the editor.
        QVERIFY(text().isEmpty());
        button("AdvGlowButton1")->click();
        // The clipboard still holds the previous data-only copy.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("0x02,")));
    }

    void saveAsWritesCrLfUtf8AndRemembersTheFolder()
    {
        form()->document().setPicture(redBlue());
        generate();
        const QString dir = env.root() + QStringLiteral("/headers");
        QDir().mkpath(dir);
        FileDialogAnswer a;
        a.path = dir + QStringLiteral("/picture"); // no extension typed: ".h" is added
        dialogs->fileAnswers.enqueue(a);
        // This opens Save as, and its dialog takes the answer queued above.
        button("AdvGlowButton2")->click();
        const FileDialogRequest asked = dialogs->fileRequests.last();
        // The dialog suggests c_source.h whatever the array is called.
        QCOMPARE(asked.fileName, QStringLiteral("c_source.h"));
        QFile f(dir + QStringLiteral("/picture.h"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds exactly the bytes that CSourceGenerator::savedText makes from the editor
        // text.
        QCOMPARE(f.readAll(), CSourceGenerator::savedText(text()));
        // The folder is stored under save_c_dir with native separators and a trailing separator.
        QCOMPARE(SettingsStore().readText(QStringLiteral("save_c_dir"), QString()),
                 QDir::toNativeSeparators(dir) + QDir::separator());
        button("AdvGlowButton2")->click(); // cancelled
        // No answer is queued for this second dialog, yet it still opens in the remembered folder
        // with the same suggested name.
        QCOMPARE(dialogs->fileRequests.last().folder,
                 QDir::toNativeSeparators(dir) + QDir::separator());
        QCOMPARE(dialogs->fileRequests.last().fileName, QStringLiteral("c_source.h"));
    }

    void saveIntoAnUnwritablePlaceReportsIt()
    {
        // A plain file named blocker means that no folder can be made at that path, so writing
        // blocker/x.h fails.
        QFile blocker(env.root() + QStringLiteral("/blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FileDialogAnswer a;
        a.path = blocker.fileName() + QStringLiteral("/x.h");
        dialogs->fileAnswers.enqueue(a);
        // No text was generated first, and the failure must still be reported.
        button("AdvGlowButton2")->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].title, QStringLiteral(" BŁĄD !"));
        QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("x.h")));
    }

    void editedTextReadsBackIntoThePicture()
    {
        form()->document().setPicture(redBlue());
        generate();
        // Change the blue pixel to green by hand, as a user would in the editor.
        QString edited = text();
        // Only the last data line ends with the blue pixel's bytes 00 00 FF; they become 00 FF 00,
        // which is green.
        edited.replace(QStringLiteral("0x00, 0x00, 0xFF, \n"),
                       QStringLiteral("0x00, 0xFF, 0x00, \n"));
        memo()->setPlainText(edited);
        // A 5 x 5 picture is set in between, so a 2 x 1 size after reading back can only have come
        // from the text.
        form()->document().setPicture(QImage(5, 5, QImage::Format_RGB32));
        button("btnReverseDrawPicture")->click();
        QCOMPARE(form()->document().picture().size(), QSize(2, 1));
        QCOMPARE(form()->document().picture().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(form()->document().picture().pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
        // Status panel 0 shows the size of the picture that was read back.
        QCOMPARE(form()->statusPanelText(0), QStringLiteral("Size: 2x1px"));

        // Palette text goes through the palette reader.
        button("btn256palette")->click();
        // The text is regenerated in palette mode from the read-back picture, which has two
        // colours, red and green.
        QVERIFY(text().contains(QStringLiteral("Liczba kolorów = 2")));
        // A blank 3 x 3 picture replaces the document first, so reading the palette text back has
        // something to change.
        showBlankPicture(form(), 3, 3, 0);
        button("btnReverseDrawPicture")->click();
        QCOMPARE(form()->document().picture().size(), QSize(2, 1));
        QCOMPARE(form()->document().picture().pixel(1, 0) & 0xFFFFFF, 0x00FF00u);

        // Text without a resolution line draws nothing and says so.
        memo()->setPlainText(QStringLiteral("hello"));
        button("btnReverseDrawPicture")->click();
        QCOMPARE(form()->document().picture().size(), QSize(2, 1));
        // Status panel 1 carries the notice; its wording is not fixed here.
        QVERIFY(!form()->statusPanelText(1).isEmpty());
    }

    void monoAndEscape()
    {
        window()->show();
        // The Mono button converts nothing; it only shows an information message.
        button("AdvGlowButton7")->click();
        QCOMPARE(dialogs->messages.size(), 1);
        QCOMPARE(dialogs->messages[0].text, QStringLiteral("Not available now"));
        QCOMPARE(dialogs->messages[0].title, QStringLiteral(" INFORMACJA"));
        // In Qt button text "&&" stands for a literal ampersand, so the label shows "Mono B&W"
        // with no mnemonic.
        QCOMPARE(button("AdvGlowButton7")->text(), QStringLiteral("Mono B&&W"));
        // Escape pressed in the editor hides the whole C source window.
        QTest::keyClick(memo(), Qt::Key_Escape);
        QVERIFY(!window()->isVisible());
    }

    void largePictureTextIsWholeWhileItLoads()
    {
        const QImage picture = TestPictures::randomPicture(256, 256, 4096, 11);
        form()->document().setPicture(picture);
        generate();
        CSourceEditor *editor = memo();
        // The editor fills in steps of CSourceEditor::LinesPerStep lines, and right after
        // generation it is still filling.
        QVERIFY(editor->isLoading());
        // The reference text is built straight from the generator, with the mode and array name
        // the window uses.
        const QString whole = CSourceGenerator::generateEditorText(
            picture, CSourceGenerator::Mode::TrueColor,
            CSourceGenerator::arrayNameForFile(form()->document().fileName()));
        // The text has more than two steps' worth of lines, so loading cannot be finished when the
        // buttons below are clicked.
        QVERIFY(whole.count(u'\n') > 2 * CSourceEditor::LinesPerStep);

        // Both copy buttons and the read-back must work on the whole text, not only on the lines
        // the editor has loaded so far.
        button("btnCopyAll")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), CSourceGenerator::withCrLf(whole));
        button("AdvGlowButton1")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), CSourceGenerator::onlyDataText(whole));
        showBlankPicture(form(), 3, 3, 0);
        button("btnReverseDrawPicture")->click();
        // The read-back rebuilds the full 256 x 256 picture. It is compared in RGB32 because the
        // document's format may differ.
        QCOMPARE(form()->document().picture().convertToFormat(QImage::Format_RGB32), picture);

        // The test waits up to 10 s for the editor to finish filling.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 10000);
        QCOMPARE(editor->document()->toPlainText(), whole);
    }

    void tabsBecomeFourSpacesAndTextIsHighlighted()
    {
        CSourceEditor *editor = memo();
        editor->clear();
        // addLine turns the tab into four spaces, so "const" starts at column 4.
        editor->addLine(QStringLiteral("\tconst uint8_t a = 0x1F; // note"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("    const uint8_t a = 0x1F; // note"));
        CSourceHighlighter *h = editor->highlighter();
        // The text is rehighlighted so that formatAt reads formats for the current text.
        h->rehighlight();
        // Columns in "    const uint8_t a = 0x1F; // note": const runs 4 to 8, '=' is at 20, 0x1F
        // runs 22 to 25, and the comment runs 28 to 34, with 30 being the space after the slashes.
        QCOMPARE(h->formatAt(0, 4).foreground().color(), QColor(0xA6, 0x00, 0xA6));  // const
        QCOMPARE(h->formatAt(0, 22).foreground().color(), QColor(0x59, 0x00, 0xB3)); // 0x1F
        QCOMPARE(h->formatAt(0, 30).foreground().color(), QColor(0x00, 0x80, 0x40)); // comment
        QCOMPARE(h->formatAt(0, 20).foreground().color(), QColor(0xFF, 0x00, 0xFF)); // =
        QVERIFY(h->formatAt(0, 20).fontWeight() == QFont::Bold);
        // Long data lines stay on one line.
        QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
};

QTEST_MAIN(TestCsourceWindow)
#include "tst_csourcewindow.moc"
