/*
 * Builds and runs the New picture dialog: two size fields, seven preset radio buttons and a custom
 * button that carries the last confirmed size. Each show reloads the stored size, then lets a
 * copied selection and a clipboard image override the fields. A preset click fills the fields and
 * starts m_presetDelay, whose timeout runs OK; CTRL+number does the same but runs OK at once. OK
 * checks width, then height, against MinSide..MaxSide, saves both texts through windowSettings and
 * accepts. Keys come from a CommandTable, seen first through an event filter on every child.
 */
#include "picture/NewPictureWindow.h"

#include "app/ScreenFit.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/WindowSettings.h"
#include "picture/ColorRef.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings keys for the last confirmed size: read on every show and written only by a successful
// OK.
const QString &kWidthKey = SettingsKeys::NewPictureWidth;
const QString &kHeightKey = SettingsKeys::NewPictureHeight;
// Used for both sides while nothing is stored yet.
const QString kDefaultSide = QStringLiteral("16");

// The presets by shortcut number (1 to 7). 5 and 6 stand in the right column the other way
// round, so the number labels beside them do not match their keys.
struct Preset {
    int width;
    int height;
};
// Indexed by number - 1: choosePreset(6) takes {32, 8}, the size shown on m_preset6.
constexpr Preset kPresets[7] = {{8, 8}, {16, 16}, {24, 24}, {32, 32}, {64, 8}, {32, 8}, {64, 16}};

} // namespace

NewPictureWindow::NewPictureWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmNewPicture"));
    setWindowTitle(QStringLiteral("New picture"));
    // The window cannot be resized, so its design size is also its smallest.
    setFixedSize(377, 129);
    setAutoFillBackground(true);
    // A white window background; setAutoFillBackground above makes the palette's Window colour
    // fill it.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    windowSettings = new WindowSettings(this);

    m_promptLabel = new QLabel(QStringLiteral("Get picture resolution in pixels"), this);
    m_promptLabel->setObjectName(QStringLiteral("Label1"));
    m_widthLabel = new QLabel(QStringLiteral("Width:"), this);
    m_widthLabel->setObjectName(QStringLiteral("Label2"));
    m_widthField = new QLineEdit(QStringLiteral("16"), this);
    m_widthField->setObjectName(QStringLiteral("Edit1"));
    m_heightLabel = new QLabel(QStringLiteral("Height:"), this);
    m_heightLabel->setObjectName(QStringLiteral("Label3"));
    m_heightField = new QLineEdit(QStringLiteral("16"), this);
    m_heightField->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit *edit : {m_widthField, m_heightField})
        edit->setFixedWidth(64);
    m_widthLabel->setBuddy(m_widthField);
    m_heightLabel->setBuddy(m_heightField);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is pressed by Enter in either field.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("AdvGlowButton1"));

    m_presetGroup = new QGroupBox(QStringLiteral(" Resolution  CTRL+Number "), this);
    m_presetGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto makeRadio = [this](const char *name, const char *caption) {
        auto *radio = new QRadioButton(QString::fromLatin1(caption), m_presetGroup);
        radio->setObjectName(QString::fromLatin1(name));
        return radio;
    };
    m_preset1 = makeRadio("RadioButton1", "8x8");
    m_preset2 = makeRadio("RadioButton2", "16x16");
    m_preset3 = makeRadio("RadioButton3", "24x24");
    m_preset4 = makeRadio("RadioButton4", "32x32");
    m_preset5 = makeRadio("RadioButton5", "64x8");
    m_preset6 = makeRadio("RadioButton6", "32x8");
    m_preset7 = makeRadio("RadioButton7", "64x16");
    // Its caption is replaced on every show by the last confirmed size, which onCustomSizeClicked
    // parses back into the fields.
    m_customSize = makeRadio("RadioButton8", "custom");

    // Each row: number label and radio button, left column then right column.
    const QList<QPair<QString, QRadioButton *>> rows = {
        {QStringLiteral("1"), m_preset1}, {QStringLiteral("5"), m_preset6},
        {QStringLiteral("2"), m_preset2}, {QStringLiteral("6"), m_preset5},
        {QStringLiteral("3"), m_preset3}, {QStringLiteral("7"), m_preset7},
        {QStringLiteral("4"), m_preset4}, {QStringLiteral("8"), m_customSize},
    };
    auto *groupGrid = new QGridLayout(m_presetGroup);
    groupGrid->setContentsMargins(8, 2, 8, 4);
    groupGrid->setHorizontalSpacing(4);
    groupGrid->setVerticalSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        auto *number = new QLabel(rows[i].first, m_presetGroup);
        number->setObjectName(QStringLiteral("lbKey") + rows[i].first);
        // Two entries per grid row, number label then radio button. For example, i = 3 ({"6",
        // m_preset5}) lands in row 1, with the label in column 2 and the button in column 3.
        const int row = i / 2;
        const int column = (i % 2) * 2;
        groupGrid->addWidget(number, row, column);
        groupGrid->addWidget(rows[i].second, row, column + 1);
    }
    // Only the radio columns stretch, so the number labels stay narrow.
    groupGrid->setColumnStretch(1, 1);
    groupGrid->setColumnStretch(3, 1);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->addWidget(m_widthLabel, 0, 0);
    fields->addWidget(m_widthField, 0, 1);
    fields->addWidget(m_heightLabel, 1, 0);
    fields->addWidget(m_heightField, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    // Lets the two buttons shrink to share the width of the left column.
    for (QPushButton *button : {m_okButton, m_cancelButton})
        button->setMinimumWidth(0);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(m_presetGroup, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 6);
    outer->setSpacing(2);
    outer->addWidget(m_promptLabel);
    outer->addLayout(body, 1);

    // The pause between a preset click and its automatic OK; onPresetTimer stops the timer and
    // confirms.
    m_presetDelay = UiTools::makeTimer(this, "Timer1", 100, true);

    connect(m_okButton, &QPushButton::clicked, this, &NewPictureWindow::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &NewPictureWindow::onCancelClicked);
    // Each preset passes its own number. The custom button is wired separately because it restores
    // the stored size instead.
    for (int number = 1; number <= 7; ++number)
        connect(presetButton(number), &QRadioButton::clicked, this,
                [this, number] { choosePreset(number); });
    connect(m_customSize, &QRadioButton::clicked, this, &NewPictureWindow::onCustomSizeClicked);
    connect(m_presetDelay, &QTimer::timeout, this, &NewPictureWindow::onPresetTimer);

    buildKeys();
    // Only widgets that exist at this point are filtered. eventFilter relies on this to see keys
    // before the focused control does.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

NewPictureWindow::~NewPictureWindow()
{
    windowSettings->windowDestroyed();
}

// Numbers follow the shortcuts: 1 to 7 are the presets, 8 is the custom button, and any other
// value gives nullptr.
QRadioButton *NewPictureWindow::presetButton(int number) const
{
    switch (number) {
    case 1:
        return m_preset1;
    case 2:
        return m_preset2;
    case 3:
        return m_preset3;
    case 4:
        return m_preset4;
    case 5:
        return m_preset5;
    case 6:
        return m_preset6;
    case 7:
        return m_preset7;
    case 8:
        return m_customSize;
    default:
        return nullptr;
    }
}

// The stored position has been applied by windowSettings before this runs; the window is placed
// over the main window regardless, so it opens where the user is looking.
void NewPictureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show started by the program resets the fields. A show from the window system, such as
    // restoring from minimised, keeps what the user typed.
    if (event->spontaneous())
        return;

    centreOverMainWindow();
    // Each later step may override the one before: stored size, then copied selection, then
    // clipboard image. With a stored 32x8, a copied 10 x 0 selection and no clipboard image, the
    // fields read 10 and 8.
    m_widthField->setText(windowSettings->read(kWidthKey, kDefaultSide));
    m_heightField->setText(windowSettings->read(kHeightKey, kDefaultSide));
    // The custom choice keeps the last confirmed size even when the fields are overridden below.
    m_customSize->setText(m_widthField->text() + QLatin1Char('x') + m_heightField->text());

    if (m_copiedSelection.width() > 0)
        m_widthField->setText(QString::number(m_copiedSelection.width()));
    if (m_copiedSelection.height() > 0)
        m_heightField->setText(QString::number(m_copiedSelection.height()));
    // A bitmap on the clipboard sets both fields, whatever the earlier steps put there; text on
    // the clipboard is ignored.
    if (const QClipboard *clipboard = QGuiApplication::clipboard()) {
        const QImage bitmap = clipboard->image();
        if (!bitmap.isNull()) {
            m_widthField->setText(QString::number(bitmap.width()));
            m_heightField->setText(QString::number(bitmap.height()));
        }
    }

    // No preset stays marked from the last opening, since the fields may no longer match it.
    uncheckAllRadioButtons();
    // Focus and selection let the user type a new width straight away.
    m_widthField->setFocus(Qt::OtherFocusReason);
    m_widthField->selectAll();
}

void NewPictureWindow::hideEvent(QHideEvent *event)
{
    // A preset's delayed OK must not reach a window that is no longer open.
    if (!event->spontaneous())
        m_presetDelay->stop();
    QDialog::hideEvent(event);
}

// Client areas, as windowSettings keeps positions: the frame is not known before the first show.
void NewPictureWindow::centreOverMainWindow()
{
    // Without a parent, the window keeps the position windowSettings gave it.
    if (const QWidget *main = parentWidget())
        ScreenFit::centreOver(this, main);
}

// Exclusive radio buttons cannot be unchecked directly; lifting the exclusivity for a moment
// lets the checked one go.
void NewPictureWindow::uncheckAllRadioButtons()
{
    for (int number = 1; number <= 8; ++number) {
        QRadioButton *radio = presetButton(number);
        // All eight buttons share m_presetGroup as parent, so at most one of them is checked.
        if (!radio->isChecked())
            continue;
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

void NewPictureWindow::choosePreset(int number)
{
    // Keeps number a valid index into kPresets; 8 (custom) goes through onCustomSizeClicked
    // instead.
    if (number < 1 || number > 7)
        return;
    // Checking an auto-exclusive button unchecks the others in the group.
    presetButton(number)->setChecked(true);
    const Preset &preset = kPresets[number - 1];
    m_widthField->setText(QString::number(preset.width));
    m_heightField->setText(QString::number(preset.height));
    // start() restarts a running timer, so quick clicks on several presets confirm only the last
    // one.
    m_presetDelay->start();
}

void NewPictureWindow::onCustomSizeClicked()
{
    m_customSize->setChecked(true);
    const QString caption = m_customSize->text();
    // The caption holds the last confirmed size as "WxH": "32x8" gives x = 2, width "32" and
    // height "8". With no 'x', x is -1, the width is emptied and the height gets the whole
    // caption.
    const int x = caption.indexOf(QLatin1Char('x'));
    m_widthField->setText(x < 0 ? QString() : caption.left(x).trimmed());
    m_heightField->setText(caption.mid(x + 1).trimmed());
}

void NewPictureWindow::onPresetTimer()
{
    m_presetDelay->stop();
    onOkClicked();
}

bool NewPictureWindow::acceptField(QLineEdit *edit, int &value)
{
    bool ok = false;
    // Text that is not a number, such as "abc" or an empty field, reads as 0 and so falls below
    // MinSide.
    value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        value = 0;
    // Both limits are inclusive: 1 and 1280 pass, 0 and 1281 do not.
    if (value >= MinSide && value <= MaxSide)
        return true;
    // The mark stays for the rest of the run; it tells where the last mistake was.
    QPalette marked = edit->palette();
    marked.setColor(QPalette::Base, Colors::toQColor(InvalidFieldColor));
    edit->setPalette(marked);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void NewPictureWindow::onOkClicked()
{
    int width = 0;
    // Width is checked first. When it fails, the height field is not read and m_height keeps its
    // earlier value, while m_width holds the refused number.
    const bool widthOk = acceptField(m_widthField, width);
    m_width = width;
    if (!widthOk)
        return;

    int height = 0;
    const bool heightOk = acceptField(m_heightField, height);
    m_height = height;
    if (!heightOk)
        return;

    // The field texts are stored as typed, untrimmed; showEvent later writes them back into the
    // fields and into the custom caption.
    windowSettings->save(kWidthKey, m_widthField->text());
    windowSettings->save(kHeightKey, m_heightField->text());
    // accept() ends in done(), which stops the preset timer and stores the window position.
    accept();
}

void NewPictureWindow::onCancelClicked()
{
    reject();
}

// Every way of closing (OK, Cancel, Esc, the close box) ends here.
void NewPictureWindow::done(int result)
{
    // Without this stop, a pending preset OK could fire after the dialog has closed.
    m_presetDelay->stop();
    // The position is saved only from a window that is on screen; closing one that is already
    // hidden leaves the stored position as it was.
    if (isVisible())
        windowSettings->savePosition();
    QDialog::done(result);
}

void NewPictureWindow::buildKeys()
{
    // CTRL+1 to CTRL+7 take a preset, CTRL+8 the last confirmed size, and confirm at once.
    for (int number = 1; number <= 8; ++number) {
        Command c;
        c.id = QStringLiteral("size%1").arg(number);
        // Qt's digit key codes are consecutive, so Key_0 + 3 is Key_3.
        c.keys = {CommandKey{Qt::Key(Qt::Key_0 + number), Qt::ControlModifier}};
        c.handler = [this, number](Qt::KeyboardModifiers) {
            if (number == 8)
                onCustomSizeClicked();
            else
                choosePreset(number);
            // OK runs right now, so the delayed OK started by choosePreset must not run a second
            // time.
            m_presetDelay->stop();
            onOkClicked();
        };
        m_keys.add(c);
    }
    Command cancel;
    cancel.id = QStringLiteral("cancel");
    cancel.keys = {CommandKey{Qt::Key_Escape}};
    // Esc goes through the table because the filter sees it before the focused control can.
    cancel.handler = [this](Qt::KeyboardModifiers) { reject(); };
    m_keys.add(cancel);
}

bool NewPictureWindow::previewKey(QKeyEvent *event)
{
    const Command *command = m_keys.forKey(event->key(), event->modifiers());
    // True only when a command exists for the key and run reports it handled; every other key goes
    // on to the normal handling.
    return command && m_keys.run(*command, event->modifiers());
}

void NewPictureWindow::keyPressEvent(QKeyEvent *event)
{
    if (previewKey(event)) {
        event->accept();
        return;
    }
    // Keys the table does not claim keep the dialog's own handling, such as Enter for the default
    // button.
    QDialog::keyPressEvent(event);
}

bool NewPictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own key events arrive through keyPressEvent, so only its children are filtered
    // here.
    if (watched->isWidgetType() && watched != this) {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Claim the window's own keys so no shortcut elsewhere takes them first.
            if (m_keys.forKey(key->key(), key->modifiers())) {
                key->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (previewKey(key)) {
                key->accept();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
