// Protects the New picture window: the size it proposes on show (stored, copied selection,
// clipboard picture), the checks of OK, the presets with their mouse and CTRL+digit choices,
// and that Cancel, Esc and the close box leave the stored size alone.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"
#include "app/WindowSettings.h"
#include "picture/NewPictureWindow.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Settings keys under which the window keeps the last confirmed width and height as text; the
// tests read them to see whether a confirm, a failed check or a cancel wrote anything.
const QString kWidthKey = QStringLiteral("new_pic_width");
const QString kHeightKey = QStringLiteral("new_pic_height");
// The Base colour the window gives a field it refused; isMarked compares this exact colour, so any
// other shade reads as unmarked.
const QColor kLightRed(0xFF, 0xCA, 0xCA);
// Default handed to readText, so a key that was never written reads as this text and can be told
// apart from any saved size.
const QString kUnset = QStringLiteral("<unset>");

bool isMarked(const QLineEdit *edit)
{
    return edit->palette().color(QPalette::Base) == kLightRed;
}

// Opens a fresh SettingsStore on each call, so it sees what the window wrote and not a copy held
// by the test.
QString storedText(const QString &key)
{
    return SettingsStore().readText(key, kUnset);
}

// Writes plain text, so a test can store untrimmed values such as " 20" and see how the window
// reads them.
void storeSize(const QString &width, const QString &height)
{
    SettingsStore store;
    store.saveText(kWidthKey, width);
    store.saveText(kHeightKey, height);
}

// Only the picture's size matters to the window; the fill colour is never checked.
void putBitmapOnClipboard(int width, int height)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(bitmap);
}

// The New picture window's controls, found by their names.
struct NewPictureControls {
    // Looks each control up by its object name; the object is built anew wherever it is needed and
    // keeps no state of its own, and the pointers stay owned by the window.
    explicit NewPictureControls(QWidget *window)
        : window(window), width(control<QLineEdit>(window, "Edit1")),
          height(control<QLineEdit>(window, "Edit2")), ok(control<QPushButton>(window, "btnOK")),
          cancel(control<QPushButton>(window, "AdvGlowButton1")),
          presets(control<QGroupBox>(window, "GroupBox1")),
          confirmDelay(control<QTimer>(window, "Timer1"))
    {}

    // RadioButton1 to RadioButton8.
    QRadioButton *radio(int number) const
    {
        // The number is put into the name, so radio(8) is the custom button whose caption shows
        // the last stored size.
        return control<QRadioButton>(window, QStringLiteral("RadioButton%1").arg(number));
    }

    QWidget *window;
    QLineEdit *width;
    QLineEdit *height;
    QPushButton *ok;
    QPushButton *cancel;
    QGroupBox *presets;
    // Single-shot timer that a preset click starts; OK follows only when it fires, while
    // CTRL+digit confirms at once and leaves it idle.
    QTimer *confirmDelay;
};

} // namespace

class TestNewPicture : public QObject
{
    Q_OBJECT

private:
    // Its settings are cleared in init, so every test starts with no stored size or position.
    TestEnvironment env;
    // The window that opens it, as the main window does; the New picture window is its child.
    std::unique_ptr<QWidget> opener;
    // Raw pointer to a Qt child of opener: resetting opener deletes the window, so cleanup nulls
    // this pointer first.
    NewPictureWindow *window = nullptr;

    QWidget *host() { return opener.get(); }
    NewPictureWindow *dlg() { return window; }

    void start()
    {
        opener = std::make_unique<QWidget>();
        // A shown opener of known size gives the window a visible parent to centre over.
        opener->resize(584, 521);
        opener->show();
        window = new NewPictureWindow(opener.get());
    }

    // Opens the window as the New picture command does, without a blocking modal loop.
    void open()
    {
        // show() instead of exec() keeps the test in control; key and mouse events are then sent
        // straight to the visible window.
        dlg()->show();
        QVERIFY(dlg()->isVisible());
    }

    // Qt::Key_0 + digit gives the digit key, e.g. 7 gives Qt::Key_7; the key goes to the width
    // field with CTRL held, plus any extra modifier such as the keypad one.
    void ctrlKey(int digit, Qt::KeyboardModifiers extra = Qt::NoModifier)
    {
        QTest::keyClick(NewPictureControls(dlg()).width, Qt::Key(Qt::Key_0 + digit),
                        Qt::ControlModifier | extra);
    }

    // findChildren searches the presets box recursively, so this finds the radio buttons wherever
    // they sit in it, but none outside it.
    QList<QRadioButton *> radios()
    {
        return NewPictureControls(dlg()).presets->findChildren<QRadioButton *>();
    }

    bool anyRadioChecked()
    {
        for (QRadioButton *radio : radios())
            if (radio->isChecked())
                return true;
        return false;
    }

private slots:
    // Each test starts with empty settings, a scripted dialog provider and an empty clipboard, so
    // sizes and pictures from an earlier test cannot change what the window proposes.
    void init()
    {
        env.clearSettings();
        ScriptedDialogs::install();
        QGuiApplication::clipboard()->clear();
    }

    // The pointer is cleared before opener is destroyed together with its child window; clearing
    // the provider leaves no scripted dialogs to the next test.
    void cleanup()
    {
        window = nullptr;
        opener.reset();
        QGuiApplication::clipboard()->clear();
        DialogProvider::install(nullptr);
    }

    void designControlsAndTexts()
    {
        start();
        NewPictureWindow *d = dlg();
        QCOMPARE(d->objectName(), QStringLiteral("frmNewPicture"));
        QCOMPARE(d->windowTitle(), QStringLiteral("New picture"));
        // The window has a fixed size of 377 by 129: its minimum equals its maximum, so it cannot
        // be resized.
        QCOMPARE(d->size(), QSize(377, 129));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(d->windowFlags() & Qt::WindowSystemMenuHint);

        const QList<QPair<QString, QString>> texts = {
            {"Label1", "Get picture resolution in pixels"},
            {"Label2", "Width:"},
            {"Edit1", "16"},
            {"Label3", "Height:"},
            {"Edit2", "16"},
            {"btnOK", "OK"},
            {"AdvGlowButton1", "Cancel"},
            {"RadioButton1", "8x8"},
            {"RadioButton2", "16x16"},
            {"RadioButton3", "24x24"},
            {"RadioButton4", "32x32"},
            {"RadioButton5", "64x8"},
            {"RadioButton6", "32x8"},
            {"RadioButton7", "64x16"},
            {"RadioButton8", "custom"},
        };
        // Labels, line edits and buttons are read through their own text(); QAbstractButton covers
        // both push and radio buttons. A widget of any other kind leaves shown empty, so the
        // comparison fails.
        for (const auto &[name, text] : texts) {
            QWidget *w = control<QWidget>(d, name);
            QVERIFY(w);
            QString shown;
            if (auto *label = qobject_cast<QLabel *>(w))
                shown = label->text();
            else if (auto *edit = qobject_cast<QLineEdit *>(w))
                shown = edit->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                shown = button->text();
            QCOMPARE(shown, text);
        }
        const NewPictureControls c(d);
        QCOMPARE(c.presets->title(), QStringLiteral(" Resolution  CTRL+Number "));
        QCOMPARE(radios().size(), 8);
        QVERIFY(c.ok->isDefault());
        // 100 ms and single-shot: a preset click confirms once, a tenth of a second later, and the
        // timer is idle until then.
        QCOMPARE(c.confirmDelay->interval(), 100);
        QVERIFY(c.confirmDelay->isSingleShot());
        QVERIFY(!c.confirmDelay->isActive());
        QCOMPARE(d->windowSettings->objectName(), QStringLiteral("ZelFormSR1"));
    }

    // Number labels 5 and 6 stand beside 32x8 and 64x8, whose keys are the other way round.
    void numberLabelsBesideTheirButtons_data()
    {
        // number is a label's text, radio the button it must stand beside, and rightColumn says
        // whether the label lies in the right half of the presets box.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("rightColumn");
        QTest::newRow("1") << "1"
                           << "RadioButton1" << false;
        QTest::newRow("2") << "2"
                           << "RadioButton2" << false;
        QTest::newRow("3") << "3"
                           << "RadioButton3" << false;
        QTest::newRow("4") << "4"
                           << "RadioButton4" << false;
        // Label 5 belongs to RadioButton6 (32x8) and label 6 to RadioButton5 (64x8), while CTRL+5
        // and CTRL+6 pick RadioButton5 and RadioButton6.
        QTest::newRow("5") << "5"
                           << "RadioButton6" << true;
        QTest::newRow("6") << "6"
                           << "RadioButton5" << true;
        QTest::newRow("7") << "7"
                           << "RadioButton7" << true;
        QTest::newRow("8") << "8"
                           << "RadioButton8" << true;
    }

    void numberLabelsBesideTheirButtons()
    {
        QFETCH(QString, number);
        QFETCH(QString, radio);
        QFETCH(bool, rightColumn);
        start();
        open();
        const QGroupBox *presets = NewPictureControls(dlg()).presets;
        QLabel *label = nullptr;
        for (QLabel *candidate : presets->findChildren<QLabel *>())
            if (candidate->text() == number)
                label = candidate;
        QVERIFY(label);
        auto *button = control<QRadioButton>(presets, radio);
        QVERIFY(button);
        const QRect l = label->geometry();
        const QRect b = button->geometry();
        // Same row within 2 pixels, label to the left of its button with a gap under 20 pixels;
        // the column is chosen by the label's left edge against half the box width.
        QVERIFY(qAbs(l.center().y() - b.center().y()) <= 2);
        QVERIFY(l.right() < b.left());
        QVERIFY(b.left() - l.right() < 20);
        const int middle = presets->width() / 2;
        QCOMPARE(l.left() > middle, rightColumn);
    }

    // With nothing stored and an empty clipboard, both fields propose 16, and the custom caption
    // shows that size too, so it matches the 16x16 preset.
    void firstShowProposesSixteenBySixteen()
    {
        start();
        open();
        const NewPictureControls c(dlg());
        QCOMPARE(c.width->text(), QStringLiteral("16"));
        QCOMPARE(c.height->text(), QStringLiteral("16"));
        QCOMPARE(c.radio(2)->text(), QStringLiteral("16x16"));
        QCOMPARE(c.radio(8)->text(), QStringLiteral("16x16"));
        // Showing selects no preset and gives the width field the focus, with neither field
        // marked.
        QVERIFY(!anyRadioChecked());
        QCOMPARE(dlg()->focusWidget(), c.width);
        QVERIFY(!isMarked(c.width));
        QVERIFY(!isMarked(c.height));
    }

    // A stored 20 by 10 fills both fields and becomes the custom caption "20x10".
    void storedSizeFillsFieldsAndCustomCaption()
    {
        storeSize("20", "10");
        start();
        open();
        const NewPictureControls c(dlg());
        QCOMPARE(c.width->text(), QStringLiteral("20"));
        QCOMPARE(c.height->text(), QStringLiteral("10"));
        QCOMPARE(c.radio(8)->text(), QStringLiteral("20x10"));
    }

    // Precedence on show: the clipboard picture's 40x20 beats both the copied selection's 5x6 and
    // the stored 20x10. The custom caption still shows the stored size, not the proposed one.
    void clipboardBitmapSizeWins()
    {
        storeSize("20", "10");
        start();
        dlg()->setCopiedSelectionSize(QSize(5, 6));
        putBitmapOnClipboard(40, 20);
        open();
        const NewPictureControls c(dlg());
        QCOMPARE(c.width->text(), QStringLiteral("40"));
        QCOMPARE(c.height->text(), QStringLiteral("20"));
        QCOMPARE(c.radio(8)->text(), QStringLiteral("20x10"));
        QVERIFY(!anyRadioChecked());
    }

    // The copied selection is used per side: a side of 0 falls back to the stored value, e.g. 12
    // by 0 with 20 by 10 stored proposes 12 by 10.
    void copiedSelectionSizeWithoutClipboardBitmap_data()
    {
        QTest::addColumn<int>("copiedWidth");
        QTest::addColumn<int>("copiedHeight");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("both") << 12 << 7 << "12"
                              << "7";
        QTest::newRow("width only") << 12 << 0 << "12"
                                    << "10";
        QTest::newRow("height only") << 0 << 7 << "20"
                                     << "7";
        QTest::newRow("nothing copied") << 0 << 0 << "20"
                                        << "10";
    }

    void copiedSelectionSizeWithoutClipboardBitmap()
    {
        QFETCH(int, copiedWidth);
        QFETCH(int, copiedHeight);
        QFETCH(QString, width);
        QFETCH(QString, height);
        storeSize("20", "10");
        start();
        // Text on the clipboard is not a picture, so the copied selection decides the size.
        QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
        dlg()->setCopiedSelectionSize(QSize(copiedWidth, copiedHeight));
        open();
        const NewPictureControls c(dlg());
        QCOMPARE(c.width->text(), width);
        QCOMPARE(c.height->text(), height);
        QCOMPARE(c.radio(8)->text(), QStringLiteral("20x10"));
    }

    // field 1 is the width and 2 the height; readAs is what the result reports for that side after
    // the refused OK. Text that is not a number and empty text read as 0, and a negative value
    // keeps its sign.
    void sizeOutOfRangeMarksFieldAndStaysOpen_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readAs");
        QTest::newRow("width 0") << 1 << "0" << 0;
        QTest::newRow("width 1281") << 1 << "1281" << 1281;
        QTest::newRow("width abc") << 1 << "abc" << 0;
        QTest::newRow("width empty") << 1 << "" << 0;
        QTest::newRow("width -3") << 1 << "-3" << -3;
        QTest::newRow("height 0") << 2 << "0" << 0;
        QTest::newRow("height 1281") << 2 << "1281" << 1281;
        QTest::newRow("height abc") << 2 << "abc" << 0;
        QTest::newRow("height empty") << 2 << "" << 0;
    }

    void sizeOutOfRangeMarksFieldAndStaysOpen()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, readAs);
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        QLineEdit *bad = field == 1 ? c.width : c.height;
        QLineEdit *good = field == 1 ? c.height : c.width;
        // The other field holds 24, an allowed size, so only the bad field may come out marked.
        good->setText(QStringLiteral("24"));
        bad->setText(text);
        QTest::mouseClick(c.ok, Qt::LeftButton);

        QVERIFY(d->isVisible());
        QVERIFY(isMarked(bad));
        QVERIFY(!isMarked(good));
        QCOMPARE(d->focusWidget(), bad);
        // The refused side's result holds the value read from its text; when the height is
        // refused, the width result already holds 24.
        QCOMPARE(field == 1 ? dlg()->resultWidth() : dlg()->resultHeight(), readAs);
        if (field == 2)
            QCOMPARE(dlg()->resultWidth(), 24);
        // A refused OK writes nothing: both keys still read as unset.
        QCOMPARE(storedText(kWidthKey), kUnset);
        QCOMPARE(storedText(kHeightKey), kUnset);
    }

    // Return presses OK, the default button. 1281 is refused and 1280 is accepted, so 1280 is the
    // upper end of the range.
    void correctedSizeConfirmsAndMarkStays()
    {
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        c.width->setText(QStringLiteral("1281"));
        QTest::keyClick(c.width, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(isMarked(c.width));

        c.width->setText(QStringLiteral("1280"));
        QTest::keyClick(c.width, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(dlg()->resultWidth(), 1280);
        QCOMPARE(dlg()->resultHeight(), 16);
        // The red mark is not cleared when a corrected size is accepted, and it is still there on
        // the next show.
        QVERIFY(isMarked(c.width));

        open();
        QVERIFY(isMarked(c.width));
        QVERIFY(!isMarked(c.height));
        // On reopening the width field shows the confirmed 1280, which was stored by the accept.
        QCOMPARE(c.width->text(), QStringLiteral("1280"));
    }

    // OK writes both sides to the settings as text and into the results. The next show proposes
    // that size and puts it into the custom caption as "48x24".
    void okStoresSizeInSettingsAndItsResult()
    {
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        c.width->setText(QStringLiteral("48"));
        c.height->setText(QStringLiteral("24"));
        QTest::mouseClick(c.ok, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(dlg()->resultWidth(), 48);
        QCOMPARE(dlg()->resultHeight(), 24);
        QCOMPARE(d->resultWidth(), 48);
        QCOMPARE(d->resultHeight(), 24);
        QCOMPARE(storedText(kWidthKey), QStringLiteral("48"));
        QCOMPARE(storedText(kHeightKey), QStringLiteral("24"));

        open();
        QCOMPARE(c.width->text(), QStringLiteral("48"));
        QCOMPARE(c.height->text(), QStringLiteral("24"));
        QCOMPARE(c.radio(8)->text(), QStringLiteral("48x24"));
    }

    // Each CTRL+digit picks the preset of the same number, whatever label sits beside it, and
    // gives that preset's size.
    void ctrlDigitChoosesAndConfirms_data()
    {
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("CTRL+1") << 1 << "RadioButton1" << 8 << 8;
        QTest::newRow("CTRL+2") << 2 << "RadioButton2" << 16 << 16;
        QTest::newRow("CTRL+3") << 3 << "RadioButton3" << 24 << 24;
        QTest::newRow("CTRL+4") << 4 << "RadioButton4" << 32 << 32;
        QTest::newRow("CTRL+5") << 5 << "RadioButton5" << 64 << 8;
        QTest::newRow("CTRL+6") << 6 << "RadioButton6" << 32 << 8;
        QTest::newRow("CTRL+7") << 7 << "RadioButton7" << 64 << 16;
        // The last stored size, although the fields show the clipboard picture's size.
        QTest::newRow("CTRL+8") << 8 << "RadioButton8" << 20 << 10;
    }

    // The stored 20x10 and the clipboard's 40x20 differ, so the CTRL+8 row shows that custom takes
    // the stored size, not the one in the fields.
    void ctrlDigitChoosesAndConfirms()
    {
        QFETCH(int, digit);
        QFETCH(QString, radio);
        QFETCH(int, width);
        QFETCH(int, height);
        storeSize("20", "10");
        start();
        putBitmapOnClipboard(40, 20);
        open();
        const NewPictureControls c(dlg());
        QCOMPARE(c.width->text(), QStringLiteral("40"));

        ctrlKey(digit);
        QVERIFY(!dlg()->isVisible());
        QCOMPARE(dlg()->result(), int(QDialog::Accepted));
        QVERIFY(control<QRadioButton>(dlg(), radio)->isChecked());
        QCOMPARE(dlg()->resultWidth(), width);
        QCOMPARE(dlg()->resultHeight(), height);
        // A preset confirm writes its size as decimal text, just as OK does.
        QCOMPARE(storedText(kWidthKey), QString::number(width));
        QCOMPARE(storedText(kHeightKey), QString::number(height));
        // Confirmed at once: no delayed OK is left behind.
        QVERIFY(!c.confirmDelay->isActive());

        // The next show starts with nothing chosen again.
        open();
        QVERIFY(!anyRadioChecked());
    }

    // The key is sent to a radio button that has the focus, so the shortcut is not bound to the
    // width field; CTRL+7 gives 64x16.
    void ctrlDigitWorksFromEveryControl()
    {
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        c.radio(3)->setFocus();
        QTest::keyClick(c.radio(3), Qt::Key_7, Qt::ControlModifier);
        QVERIFY(!d->isVisible());
        QCOMPARE(dlg()->resultWidth(), 64);
        QCOMPARE(dlg()->resultHeight(), 16);
    }

    // With the keypad flag, CTRL+5 and CTRL+8 check nothing, start no delay, leave the fields and
    // settings as they were and keep the window open.
    void keypadCtrlDigitDoesNothing()
    {
        storeSize("20", "10");
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        ctrlKey(5, Qt::KeypadModifier);
        ctrlKey(8, Qt::KeypadModifier);
        QVERIFY(d->isVisible());
        QVERIFY(!anyRadioChecked());
        QVERIFY(!c.confirmDelay->isActive());
        QCOMPARE(c.height->text(), QStringLiteral("10"));
        QCOMPARE(storedText(kWidthKey), QStringLiteral("20"));
        // The result keeps 16 until something is confirmed, even though the fields show the stored
        // 20.
        QCOMPARE(dlg()->resultWidth(), 16);
    }

    // A mouse click checks the preset and fills the fields at once, but confirms only when the
    // delay timer fires; QTRY_VERIFY polls until the window has closed.
    void presetClickConfirmsAfterShortDelay()
    {
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        // The click lands 8 pixels from the button's left edge, halfway down, so it falls inside
        // the button.
        QTest::mouseClick(c.radio(6), Qt::LeftButton, {}, QPoint(8, c.radio(6)->height() / 2));
        QVERIFY(c.radio(6)->isChecked());
        QCOMPARE(c.width->text(), QStringLiteral("32"));
        QCOMPARE(c.height->text(), QStringLiteral("8"));
        QVERIFY(d->isVisible());
        QVERIFY(c.confirmDelay->isActive());

        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(dlg()->resultWidth(), 32);
        QCOMPARE(dlg()->resultHeight(), 8);
        QCOMPARE(storedText(kWidthKey), QStringLiteral("32"));
        QCOMPARE(storedText(kHeightKey), QStringLiteral("8"));
    }

    // Untrimmed stored text appears as it stands in the caption, " 20x10 ", but a click on custom
    // puts the trimmed 20 and 10 into the fields. That click replaces the clipboard's 40x20,
    // starts no delay and leaves the window open.
    void customClickFillsLastSizeWithoutConfirming()
    {
        storeSize(" 20", "10 ");
        start();
        putBitmapOnClipboard(40, 20);
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        QCOMPARE(c.radio(8)->text(), QStringLiteral(" 20x10 "));
        QTest::mouseClick(c.radio(8), Qt::LeftButton, {}, QPoint(8, c.radio(8)->height() / 2));
        QVERIFY(c.radio(8)->isChecked());
        QCOMPARE(c.width->text(), QStringLiteral("20"));
        QCOMPARE(c.height->text(), QStringLiteral("10"));
        QVERIFY(!c.confirmDelay->isActive());
        QVERIFY(d->isVisible());
    }

    void cancelLeavesEverythingAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Esc key") << "escape";
        QTest::newRow("close box") << "close";
    }

    // Cancel, Esc and the close box all reject the window, leave the stored 20 by 10 alone and
    // keep the results at their starting 16 by 16, whatever was typed into the fields.
    void cancelLeavesEverythingAlone()
    {
        QFETCH(QString, how);
        storeSize("20", "10");
        start();
        open();
        NewPictureWindow *d = dlg();
        const NewPictureControls c(d);
        c.width->setText(QStringLiteral("33"));
        c.height->setText(QStringLiteral("44"));
        if (how == QLatin1String("button"))
            QTest::mouseClick(c.cancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(c.height, Qt::Key_Escape);
        else
            d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(storedText(kWidthKey), QStringLiteral("20"));
        QCOMPARE(storedText(kHeightKey), QStringLiteral("10"));
        QCOMPARE(dlg()->resultWidth(), 16);
        QCOMPARE(dlg()->resultHeight(), 16);
    }

    // A stored Left and Top do not move the window: it is centred on the opener. With the opener
    // at 150,120 sized 900x640 and the window 377x129, integer halves give 150+450-188 = 412 and
    // 120+320-64 = 376.
    void centredOverMainWindow()
    {
        // A position kept from an earlier run does not take the window elsewhere.
        SettingsStore store;
        store.saveWindowInt(QStringLiteral("frmNewPicture"), QStringLiteral("Left"), 3);
        store.saveWindowInt(QStringLiteral("frmNewPicture"), QStringLiteral("Top"), 4);
        start();
        host()->move(150, 120);
        host()->resize(900, 640);
        open();
        // Positions are those of the client areas, as the windows keep them.
        const QRect over = host()->geometry();
        const QPoint expected(over.x() + over.width() / 2 - dlg()->width() / 2,
                              over.y() + over.height() / 2 - dlg()->height() / 2);
        QCOMPARE(dlg()->geometry().topLeft(), expected);
    }

    // Closing with Esc still saves the window's position, 210 and 170; the default -1 would show
    // that nothing was written.
    void positionSavedOnClose()
    {
        start();
        open();
        dlg()->setGeometry(QRect(QPoint(210, 170), dlg()->size()));
        QTest::keyClick(NewPictureControls(dlg()).width, Qt::Key_Escape);
        QVERIFY(!dlg()->isVisible());
        SettingsStore store;
        QCOMPARE(store.readWindowInt(QStringLiteral("frmNewPicture"), QStringLiteral("Left"), -1),
                 210);
        QCOMPARE(store.readWindowInt(QStringLiteral("frmNewPicture"), QStringLiteral("Top"), -1),
                 170);
    }

    // The scripted provider hands the window to onDialog in place of a real modal loop. The
    // callback presses CTRL+5, which confirms 64x8 at once, and returns the window's result; any
    // other dialog is rejected.
    void shownThroughTheDialogSeam()
    {
        auto *scripted = ScriptedDialogs::install();
        start();
        scripted->onDialog = [](QDialog *shown) {
            auto *d = qobject_cast<NewPictureWindow *>(shown);
            if (!d)
                return int(QDialog::Rejected);
            QTest::keyClick(NewPictureControls(d).width, Qt::Key_5, Qt::ControlModifier);
            return d->result();
        };
        QCOMPARE(DialogProvider::current().execDialog(dlg()), int(QDialog::Accepted));
        QCOMPARE(dlg()->resultWidth(), 64);
        QCOMPARE(dlg()->resultHeight(), 8);
    }

    // With no scripted provider installed the window runs a real modal loop. The zero-delay timer
    // fires only once that loop handles events, then fills the fields and presses Return to
    // accept.
    void realModalLoopEndsWithOk()
    {
        DialogProvider::install(nullptr);
        start();
        NewPictureWindow *d = dlg();
        QTimer::singleShot(0, d, [d] {
            const NewPictureControls c(d);
            c.width->setText(QStringLiteral("12"));
            c.height->setText(QStringLiteral("6"));
            QTest::keyClick(c.width, Qt::Key_Return);
        });
        QCOMPARE(DialogProvider::current().execDialog(d), int(QDialog::Accepted));
        QCOMPARE(dlg()->resultWidth(), 12);
        QCOMPARE(dlg()->resultHeight(), 6);
    }

    // A window without a parent is centred nowhere and still keeps its result.
    void windowAloneKeepsItsResult()
    {
        // A stack window without a parent: "abc" reads as 0, is marked and keeps the window open;
        // a valid size is accepted and stored as usual.
        NewPictureWindow alone;
        const NewPictureControls c(&alone);
        alone.show();
        QCOMPARE(c.width->text(), QStringLiteral("16"));
        c.width->setText(QStringLiteral("abc"));
        QTest::mouseClick(c.ok, Qt::LeftButton);
        QVERIFY(alone.isVisible());
        QCOMPARE(alone.resultWidth(), 0);
        QVERIFY(isMarked(c.width));

        c.width->setText(QStringLiteral("30"));
        c.height->setText(QStringLiteral("12"));
        QTest::mouseClick(c.ok, Qt::LeftButton);
        QVERIFY(!alone.isVisible());
        QCOMPARE(alone.result(), int(QDialog::Accepted));
        QCOMPARE(alone.resultWidth(), 30);
        QCOMPARE(alone.resultHeight(), 12);
        QCOMPARE(storedText(kWidthKey), QStringLiteral("30"));
    }
};

// QTEST_MAIN creates the application object that the clipboard and the widgets need, then runs
// every private slot as a test.
QTEST_MAIN(TestNewPicture)
#include "tst_newpicture.moc"
