// Protects the Add Text window: its controls and start values, the six remembered settings read
// at every showing and written at every closing (OK, Cancel, Esc, ENTER, the close box), the font
// list and its preselected font, the preview following every control, the font colour through
// the colour dialog, OK's clipboard bitmap and status text, centring and the selected text.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"
#include "picture/ImageControl.h"
#include "tools/AddTextWindow.h"
#include "tools/TextRender.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace {

// The exact text the statusMessage signal must carry after OK.
const QString kStatusText = QStringLiteral("Bitmap with text added to clipboard!");

// The Add Text window's controls, found by their names.
struct AddTextControls {
    // Each member is found with control(), which records a test failure when its name is missing,
    // ambiguous or of another type.
    explicit AddTextControls(QWidget *window)
        : text(control<QLineEdit>(window, "Edit1")), font(control<QComboBox>(window, "ComboBox1")),
          size(control<QSpinBox>(window, "spSize")), bold(control<QCheckBox>(window, "cbxBold")),
          italic(control<QCheckBox>(window, "cbxItalic")),
          antialias(control<QCheckBox>(window, "cbxAntiAlias")),
          transparent(control<QCheckBox>(window, "cbxTransparent")),
          colour(control<QFrame>(window, "pnlFontColor")),
          preview(control<ImageControl>(window, "imgPreview")),
          ok(control<QPushButton>(window, "AdvGlowButton4")),
          cancel(control<QPushButton>(window, "AdvGlowButton1"))
    {}

    QLineEdit *text;
    QComboBox *font;
    QSpinBox *size;
    QCheckBox *bold;
    QCheckBox *italic;
    QCheckBox *antialias;
    QCheckBox *transparent;
    QFrame *colour;
    ImageControl *preview;
    QPushButton *ok;
    QPushButton *cancel;
};

// The six values the window writes whenever it closes.
struct Stored {
    QString text;
    int size;
    bool bold, italic, antialias, transparent;
};

// The text and size fallbacks differ from every value these tests store or expect, so a setting
// left unwritten fails the comparison instead of matching a default.
Stored stored()
{
    SettingsStore s;
    return {s.readText(QStringLiteral("text_to_add"), QStringLiteral("<unset>")),
            s.readInt(QStringLiteral("fsize"), -1000),
            s.readBool(QStringLiteral("fbold"), false),
            s.readBool(QStringLiteral("fitalic"), false),
            s.readBool(QStringLiteral("fantialias"), false),
            s.readBool(QStringLiteral("ftransparent"), false)};
}

// Writes the same six keys before the window exists, as a previous run would have left them.
void store(const QString &text, int size, bool bold, bool italic, bool antialias, bool transparent)
{
    SettingsStore s;
    s.saveText(QStringLiteral("text_to_add"), text);
    s.saveInt(QStringLiteral("fsize"), size);
    s.saveBool(QStringLiteral("fbold"), bold);
    s.saveBool(QStringLiteral("fitalic"), italic);
    s.saveBool(QStringLiteral("fantialias"), antialias);
    s.saveBool(QStringLiteral("ftransparent"), transparent);
}

// Collects each distinct pixel value. pixel() gives opaque ARGB for these images, hence the 0xFF
// alpha byte in every colour compared against.
QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

bool hasColour(const QImage &image, QRgb colour)
{
    return coloursOf(image).contains(colour);
}

} // namespace

class TestAddTextWindow : public QObject
{
    Q_OBJECT

private:
    // init empties its settings folder, so every test starts as on a first start.
    TestEnvironment env;
    // Installed again in each init and uninstalled through DialogProvider in cleanup. The tests
    // queue colour answers and read colour requests through it.
    ScriptedDialogs *dialogs = nullptr;
    // Stands for the main window, which opens the Add Text window as its child.
    std::unique_ptr<QWidget> opener;
    // Parented to opener, so it is deleted when opener is reset.
    AddTextWindow *window = nullptr;

    // The opener gets a known geometry and is shown first, so the centring test can compute where
    // the child window must land.
    void start()
    {
        opener = std::make_unique<QWidget>();
        opener->setGeometry(120, 90, 700, 560);
        opener->show();
        window = new AddTextWindow(opener.get());
    }

    // Shown as the modal show does, letting the queued selection of the text run.
    void open()
    {
        window->show();
        QVERIFY(window->isVisible());
        QCoreApplication::processEvents();
    }

    // What the window renders for its controls, built here from the same render.
    QImage expectedRender()
    {
        // Only the inputs come from the window. This checks that text, style and resolution reach
        // the renderer, not how glyphs are drawn.
        return TextRender::render(window->text(), window->textStyle(), window->fontResolution());
    }

private slots:
    // The clipboard is cleared so a test can tell whether OK put an image on it.
    void init()
    {
        env.clearSettings();
        dialogs = ScriptedDialogs::install();
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        // The pointer is dropped before opener.reset() deletes the window it points to.
        window = nullptr;
        opener.reset();
        DialogProvider::install(nullptr);
    }

    void controlsCaptionsAndStartValues()
    {
        start();
        open();
        const AddTextControls c(window);
        QCOMPARE(window->objectName(), QStringLiteral("frmAddText"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Add TEXT"));
        // The window keeps a fixed size in pixels.
        QCOMPARE(window->size(), QSize(318, 332));
        const QList<QPair<const char *, const char *>> captions = {
            {"Label1", "Text to add:"}, {"Label2", "Font attributes"}, {"Label3", "Font:"},
            {"Label4", "Size:"},        {"Label5", "Preview:"},        {"Label6", "Font color:"}};
        for (const auto &[name, caption] : captions)
            QCOMPARE(control<QLabel>(window, name)->text(), QString::fromUtf8(caption));
        QCOMPARE(c.bold->text(), QStringLiteral("Bold"));
        QCOMPARE(c.italic->text(), QStringLiteral("Italic"));
        QCOMPARE(c.antialias->text(), QStringLiteral("AntiAlsiasing"));
        QCOMPARE(c.transparent->text(), QStringLiteral("Transparent"));
        QCOMPARE(c.ok->text(), QStringLiteral("OK"));
        QCOMPARE(c.cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(c.ok->isDefault());
        QCOMPARE(c.colour->toolTip(), QStringLiteral(" Transparent color picker "));
        QVERIFY(control<QScrollArea>(window, "ScrollBox1"));
        QVERIFY(control<QLabel>(window, "Image1"));
        QCOMPARE(c.text->font().pixelSize(), 16);
        // The box is editable, so a font name not in the list can be typed;
        // previewFollowsEveryControl and unknownFontOrEmptyTextStillRender rely on that.
        QVERIFY(c.font->isEditable());

        QCOMPARE(c.text->text(), QString());
        // With no stored settings, the size box starts at 8 and every check box starts unchecked.
        QCOMPARE(c.size->value(), 8);
        for (QCheckBox *box : {c.bold, c.italic, c.antialias, c.transparent})
            QVERIFY(!box->isChecked());
        QCOMPARE(window->fontColor(), QColor(Qt::black));
        // Nothing to render yet: one white column, a line high.
        QCOMPARE(window->renderedText().width(), 1);
        QCOMPARE(window->renderedText(), expectedRender());
    }

    // The window is never shown here, because the list is filled and the font preselected at
    // construction.
    void fontListSortedWithoutCaseDuplicatesAndASansSerifChosen()
    {
        start();
        const QComboBox *font = AddTextControls(window).font;
        QStringList items;
        for (int i = 0; i < font->count(); ++i)
            items << font->itemText(i);
        // More than three names, so the ordering and duplicate checks have real pairs to compare.
        QVERIFY(items.size() > 3);
        QSet<QString> folded;
        for (int i = 0; i < items.size(); ++i) {
            // No entry may carry a bracketed suffix after the family name.
            QVERIFY2(!items[i].contains(QLatin1Char('[')), qPrintable(items[i]));
            // Comparing case-folded names catches two entries that differ only in case.
            QVERIFY2(!folded.contains(items[i].toCaseFolded()), qPrintable(items[i]));
            folded.insert(items[i].toCaseFolded());
            // Each name must be strictly less than the next, ignoring case, so the list is sorted
            // and has no equal neighbours.
            if (i > 0)
                QVERIFY(items[i - 1].compare(items[i], Qt::CaseInsensitive) < 0);
        }
        const QString chosen = font->currentText();
        QVERIFY(items.contains(chosen));
        // The preselection prefers Trebuchet MS, then Arial, and otherwise any name containing
        // "Sans".
        if (items.contains(QStringLiteral("Trebuchet MS")))
            QCOMPARE(chosen, QStringLiteral("Trebuchet MS"));
        else if (items.contains(QStringLiteral("Arial")))
            QCOMPARE(chosen, QStringLiteral("Arial"));
        else
            QVERIFY2(chosen.contains(QStringLiteral("Sans")), qPrintable(chosen));
    }

    void showReadsTheStoredSettingsAndSelectsTheText()
    {
        store(QStringLiteral("Hello"), 14, true, true, true, true);
        start();
        open();
        const AddTextControls c(window);
        QCOMPARE(c.text->text(), QStringLiteral("Hello"));
        QCOMPARE(c.size->value(), 14);
        QVERIFY(c.bold->isChecked());
        QVERIFY(c.italic->isChecked());
        QVERIFY(c.antialias->isChecked());
        QVERIFY(c.transparent->isChecked());
        // Showing selects the whole text and focuses the box, so the user's first keys replace it.
        QCOMPARE(c.text->selectedText(), QStringLiteral("Hello"));
        QCOMPARE(QApplication::focusWidget(), c.text);
        QCOMPARE(window->renderedText(), expectedRender());

        // Typing replaces the remembered text.
        QTest::keyClicks(c.text, QStringLiteral("Yo"));
        QCOMPARE(c.text->text(), QStringLiteral("Yo"));
    }

    void selectTextSelectsAgain()
    {
        start();
        open();
        const AddTextControls c(window);
        c.text->setText(QStringLiteral("Again"));
        c.text->deselect();
        c.size->setFocus();
        // selectText must restore both the selection and the focus after they were moved away.
        window->selectText();
        QCOMPARE(c.text->selectedText(), QStringLiteral("Again"));
        QVERIFY(c.text->hasFocus());
    }

    // A size below what the box allows, kept from elsewhere, opens at the smallest size.
    void unusableStoredSizeOpensAtTheSmallest()
    {
        // Size 0 is below the box's minimum. The box clamps it to 1, and the render still yields
        // an image.
        SettingsStore().saveInt(QStringLiteral("fsize"), 0);
        start();
        open();
        QCOMPARE(AddTextControls(window).size->value(), 1);
        QVERIFY(!window->renderedText().isNull());
    }

    void centredOverTheMainWindow()
    {
        // A stored Left position must not move the window. With the opener at (120, 90, 700 x 560)
        // and the window 318 x 332, the window lands at 120 + 350 - 159 = 311 and 90 + 280 - 166 =
        // 204.
        SettingsStore().saveWindowInt(QStringLiteral("frmAddText"), QStringLiteral("Left"), 3);
        start();
        open();
        const QRect over = opener->geometry();
        QCOMPARE(window->geometry().topLeft(),
                 QPoint(over.x() + over.width() / 2 - window->width() / 2,
                        over.y() + over.height() / 2 - window->height() / 2));
    }

    // Whatever closes the window, the next showing finds what the user left.
    void everyClosingWritesTheSixSettings_data()
    {
        QTest::addColumn<QString>("how");
        // The expected dialog result: Accepted for OK and ENTER, Rejected for the rest.
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
        QTest::newRow("ENTER in the text") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("Esc") << "escape" << int(QDialog::Rejected);
        QTest::newRow("close box") << "close" << int(QDialog::Rejected);
    }

    void everyClosingWritesTheSixSettings()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        start();
        open();
        const AddTextControls c(window);
        // Each value moves away from its start value, while italic stays unchecked so that a
        // written false is checked too.
        QTest::keyClicks(c.text, QStringLiteral("new text"));
        c.size->setValue(21);
        c.bold->click();
        c.antialias->click();
        c.transparent->click();
        if (how == QLatin1String("ok"))
            c.ok->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(c.text, Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            c.cancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(c.text, Qt::Key_Escape);
        else
            window->close();
        // Every way of closing must hide the window and still write the settings.
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), result);
        const Stored s = stored();
        QCOMPARE(s.text, QStringLiteral("new text"));
        QCOMPARE(s.size, 21);
        QVERIFY(s.bold);
        QVERIFY(!s.italic);
        QVERIFY(s.antialias);
        QVERIFY(s.transparent);

        // Reopened: the same values, the text selected.
        c.italic->setChecked(true);
        // Italic was checked without a closing, so only a fresh read of the stored false on
        // showing this same window clears it again.
        open();
        QCOMPARE(c.text->text(), QStringLiteral("new text"));
        QCOMPARE(c.text->selectedText(), QStringLiteral("new text"));
        QCOMPARE(c.size->value(), 21);
        QVERIFY(!c.italic->isChecked());
    }

    // ENTER is OK wherever the focus is, also in the font box and the size box.
    void enterInAnyControlIsOk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("font box") << "ComboBox1";
        QTest::newRow("size box") << "spSize";
        QTest::newRow("check box") << "cbxItalic";
    }

    void enterInAnyControlIsOk()
    {
        QFETCH(QString, name);
        start();
        open();
        const AddTextControls c(window);
        const int fontItems = c.font->count();
        c.text->setText(QStringLiteral("Go"));
        QSignalSpy status(window, &AddTextWindow::statusMessage);
        QWidget *target = control<QWidget>(window, name);
        // The editable combo box takes keys through its line edit, so the focus and the key go
        // there.
        if (auto *combo = qobject_cast<QComboBox *>(target))
            target = combo->lineEdit();
        target->setFocus();
        // The keypad Enter key differs from the Return key used in the other tests, so both must
        // accept.
        QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        // Accepting through ENTER emits the status message once, as OK does.
        QCOMPARE(status.count(), 1);
        // The font box did not take ENTER as "add this name".
        QCOMPARE(c.font->count(), fontItems);
    }

    void okPutsTheBitmapOnTheClipboardAndSaysSo()
    {
        start();
        open();
        const AddTextControls c(window);
        QSignalSpy status(window, &AddTextWindow::statusMessage);
        QTest::keyClicks(c.text, QStringLiteral("AB"));
        c.ok->click();
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), kStatusText);
        const QImage onClipboard = QGuiApplication::clipboard()->image();
        // The clipboard may hand back another image format, so the image is converted before the
        // pixel comparison.
        QCOMPARE(onClipboard.convertToFormat(QImage::Format_RGB32), window->renderedText());
        QCOMPARE(window->renderedText(), expectedRender());
        // Black glyph pixels show the text was drawn in the default colour.
        QVERIFY(hasColour(onClipboard, 0xFF000000));
        // The preview keeps the result between showings.
        QCOMPARE(c.preview->image(), window->renderedText());
    }

    void cancelLeavesClipboardAndStatusAlone()
    {
        start();
        open();
        const AddTextControls c(window);
        QSignalSpy status(window, &AddTextWindow::statusMessage);
        QTest::keyClicks(c.text, QStringLiteral("AB"));
        c.cancel->click();
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QCOMPARE(status.count(), 0);
        // Null because init cleared the clipboard and Cancel put nothing on it.
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
    }

    // Every control renders the preview again at once.
    void previewFollowsEveryControl()
    {
        start();
        open();
        const AddTextControls c(window);
        QImage last = window->renderedText();
        // Each call compares with the render before it and then remembers the new one. Each step
        // must therefore change the image, equal the renderer's output and be what the preview
        // shows.
        const auto changed = [&]() {
            const QImage now = window->renderedText();
            const bool differs = now != last;
            last = now;
            return differs && now == expectedRender() && c.preview->image() == now;
        };
        QTest::keyClicks(c.text, QStringLiteral("Wave"));
        QVERIFY(changed());
        c.size->setValue(20);
        QVERIFY(changed());
        c.bold->click();
        QVERIFY(changed());
        c.italic->click();
        QVERIFY(changed());
        c.antialias->click();
        QVERIFY(changed());
        // Choosing another family in the box changes the render at once.
        c.font->setCurrentText(QStringLiteral("DejaVu Serif"));
        QVERIFY(changed());
        // The box's text is the font, so a name being typed counts as it is.
        c.font->lineEdit()->selectAll();
        QTest::keyClicks(c.font->lineEdit(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(window->textStyle().family, QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(changed());
        // Transparent shows on white like opaque text; it tells where the text is dropped.
        c.transparent->click();
        // The image is the same as before the click, but the window now reports the text as
        // transparent.
        QCOMPARE(window->renderedText(), last);
        QVERIFY(window->transparentText());
    }

    void withoutAntialiasingThePreviewHasTwoColours()
    {
        start();
        open();
        const AddTextControls c(window);
        // The queued colour answers the colour dialog that the click on the swatch opens.
        dialogs->colorAnswers.enqueue(QColor(0x20, 0x40, 0xE0));
        QTest::mouseClick(c.colour, Qt::LeftButton);
        c.size->setValue(16);
        QTest::keyClicks(c.text, QStringLiteral("Sloped @ round"));
        // Without antialiasing, only the white background and the chosen colour appear.
        QCOMPARE(coloursOf(window->renderedText()), (QSet<QRgb>{0xFFFFFFFF, 0xFF2040E0}));
        c.antialias->click();
        // Antialiased edges add blended shades.
        QVERIFY(coloursOf(window->renderedText()).size() > 2);
    }

    // The dialog always starts from black; OK recolours the text, Cancel changes nothing.
    void fontColourThroughTheColourDialog()
    {
        start();
        open();
        const AddTextControls c(window);
        QTest::keyClicks(c.text, QStringLiteral("AB"));
        dialogs->colorAnswers.enqueue(QColor(Qt::red));
        QTest::mouseClick(c.colour, Qt::LeftButton);
        QCOMPARE(window->fontColor(), QColor(Qt::red));
        QCOMPARE(c.colour->palette().color(QPalette::Window), QColor(Qt::red));
        // The red answer replaces black in the render, not only in the swatch.
        QVERIFY(hasColour(window->renderedText(), 0xFFFF0000));
        QVERIFY(!hasColour(window->renderedText(), 0xFF000000));

        // No answer is queued, so this request ends as a cancel and red stays.
        QTest::mouseClick(c.colour, Qt::LeftButton); // cancelled
        QCOMPARE(window->fontColor(), QColor(Qt::red));
        QVERIFY(hasColour(window->renderedText(), 0xFFFF0000));
        QCOMPARE(dialogs->colorRequests, (QList<QColor>{QColor(Qt::black), QColor(Qt::black)}));
    }

    // Within a run the font and its colour stay as chosen; they are not stored.
    void fontAndColourKeptWithinTheRunOnly()
    {
        start();
        open();
        const AddTextControls c(window);
        // Font and colour are changed, then the window is cancelled and shown again.
        c.font->setCurrentText(QStringLiteral("DejaVu Serif"));
        dialogs->colorAnswers.enqueue(QColor(Qt::blue));
        QTest::mouseClick(c.colour, Qt::LeftButton);
        c.cancel->click();
        open();
        QCOMPARE(c.font->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(window->fontColor(), QColor(Qt::blue));
        c.cancel->click();

        // A new run: the preselected font and black again.
        const QString preselected = AddTextWindow(opener.get()).textStyle().family;
        // The family read from a throwaway window is what a new window preselects. This second new
        // window must open on it, and in black, untouched by the first window's choices.
        AddTextWindow next(opener.get());
        next.show();
        QCOMPARE(AddTextControls(&next).font->currentText(), preselected);
        // Guards against a vacuous check: the kept font must differ from the preselected one.
        QVERIFY(preselected != QStringLiteral("DejaVu Serif"));
        QCOMPARE(next.fontColor(), QColor(Qt::black));
    }

    // Bad input the user can type still renders a bitmap with the one-pixel margin.
    void unknownFontOrEmptyTextStillRender()
    {
        start();
        open();
        const AddTextControls c(window);
        QTest::keyClicks(c.text, QStringLiteral("AB"));
        // An unknown family still renders visible black text wider than two pixels.
        c.font->setCurrentText(QStringLiteral("No Such Font Anywhere"));
        QCOMPARE(window->renderedText(), expectedRender());
        QVERIFY(hasColour(window->renderedText(), 0xFF000000));
        QVERIFY(window->renderedText().width() > 2);
        c.text->clear();
        // Empty text renders the one-pixel-wide bitmap seen at the start.
        QCOMPARE(window->renderedText().width(), 1);
        c.ok->click();
        // OK copies even that one-pixel bitmap.
        QCOMPARE(QGuiApplication::clipboard()->image().width(), 1);
    }

    // Placing transparent text renders it over the picture's pixels under the drop position.
    void renderOverABackgroundKeepsItWhereNoGlyphFalls()
    {
        start();
        open();
        const AddTextControls c(window);
        QTest::keyClicks(c.text, QStringLiteral("AB"));
        c.size->setValue(12);
        c.transparent->click();
        // The background matches the current render's size, since renderTextOver is given the
        // pixels under the drop position.
        QImage background(window->renderedText().size(), QImage::Format_RGB32);
        background.fill(QColor(0, 160, 0));
        const QImage over = window->renderTextOver(background);
        // Antialiasing is off here, so only the background green and the black glyphs remain.
        QCOMPARE(coloursOf(over), (QSet<QRgb>{0xFF00A000, 0xFF000000}));
        QCOMPARE(over.size(), background.size());
        // The result also becomes the window's rendered text.
        QCOMPARE(window->renderedText(), over);
        // The next change starts from white again.
        c.bold->click();
        // Bold re-renders on white, so no green is left.
        QVERIFY(!hasColour(window->renderedText(), 0xFF00A000));
    }

    void shownThroughTheDialogSeam()
    {
        start();
        // The callback runs in place of the modal loop with the dialog as shown. It types, presses
        // Return and hands back the dialog's result.
        dialogs->onDialog = [](QDialog *shown) {
            const AddTextControls c(shown);
            QTest::keyClicks(c.text, QStringLiteral("Hi"));
            QTest::keyClick(c.text, Qt::Key_Return);
            return shown->result();
        };
        // Executing through DialogProvider must run the same closing work as a direct show:
        // settings written and clipboard filled.
        QCOMPARE(DialogProvider::current().execDialog(window), int(QDialog::Accepted));
        QCOMPARE(stored().text, QStringLiteral("Hi"));
        QVERIFY(!QGuiApplication::clipboard()->image().isNull());
    }
};

QTEST_MAIN(TestAddTextWindow)
#include "tst_addtextwindow.moc"
