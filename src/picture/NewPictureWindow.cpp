#include "picture/NewPictureWindow.h"

#include "app/ScreenFit.h"
#include "app/SettingsKeys.h"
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

const QString &kWidthKey = SettingsKeys::NewPictureWidth;
const QString &kHeightKey = SettingsKeys::NewPictureHeight;
const QString kDefaultSide = QStringLiteral("16");

// The presets by shortcut number (1 to 7). 5 and 6 stand in the right column the other way
// round, so the number labels beside them do not match their keys.
struct Preset {
    int width;
    int height;
};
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
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    windowSettings = new WindowSettings(this);

    Label1 = new QLabel(QStringLiteral("Get picture resolution in pixels"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Width:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(QStringLiteral("16"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = new QLabel(QStringLiteral("Height:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(QStringLiteral("16"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit *edit : {Edit1, Edit2})
        edit->setFixedWidth(64);
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));

    GroupBox1 = new QGroupBox(QStringLiteral(" Resolution  CTRL+Number "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto makeRadio = [this](const char *name, const char *caption) {
        auto *radio = new QRadioButton(QString::fromLatin1(caption), GroupBox1);
        radio->setObjectName(QString::fromLatin1(name));
        return radio;
    };
    RadioButton1 = makeRadio("RadioButton1", "8x8");
    RadioButton2 = makeRadio("RadioButton2", "16x16");
    RadioButton3 = makeRadio("RadioButton3", "24x24");
    RadioButton4 = makeRadio("RadioButton4", "32x32");
    RadioButton5 = makeRadio("RadioButton5", "64x8");
    RadioButton6 = makeRadio("RadioButton6", "32x8");
    RadioButton7 = makeRadio("RadioButton7", "64x16");
    RadioButton8 = makeRadio("RadioButton8", "custom");

    // Each row: number label and radio button, left column then right column.
    const QList<QPair<QString, QRadioButton *>> rows = {
        {QStringLiteral("1"), RadioButton1}, {QStringLiteral("5"), RadioButton6},
        {QStringLiteral("2"), RadioButton2}, {QStringLiteral("6"), RadioButton5},
        {QStringLiteral("3"), RadioButton3}, {QStringLiteral("7"), RadioButton7},
        {QStringLiteral("4"), RadioButton4}, {QStringLiteral("8"), RadioButton8},
    };
    auto *groupGrid = new QGridLayout(GroupBox1);
    groupGrid->setContentsMargins(8, 2, 8, 4);
    groupGrid->setHorizontalSpacing(4);
    groupGrid->setVerticalSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        auto *number = new QLabel(rows[i].first, GroupBox1);
        number->setObjectName(QStringLiteral("lbKey") + rows[i].first);
        const int row = i / 2;
        const int column = (i % 2) * 2;
        groupGrid->addWidget(number, row, column);
        groupGrid->addWidget(rows[i].second, row, column + 1);
    }
    groupGrid->setColumnStretch(1, 1);
    groupGrid->setColumnStretch(3, 1);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(Label3, 1, 0);
    fields->addWidget(Edit2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(AdvGlowButton1);
    for (QPushButton *button : {btnOK, AdvGlowButton1})
        button->setMinimumWidth(0);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(GroupBox1, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 6);
    outer->setSpacing(2);
    outer->addWidget(Label1);
    outer->addLayout(body, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);

    connect(btnOK, &QPushButton::clicked, this, &NewPictureWindow::btnOKClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &NewPictureWindow::AdvGlowButton1Click);
    for (int number = 1; number <= 7; ++number)
        connect(presetButton(number), &QRadioButton::clicked, this,
                [this, number] { presetClick(number); });
    connect(RadioButton8, &QRadioButton::clicked, this, &NewPictureWindow::RadioButton8Click);
    connect(Timer1, &QTimer::timeout, this, &NewPictureWindow::Timer1Timer);

    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

NewPictureWindow::~NewPictureWindow()
{
    windowSettings->windowDestroyed();
}

QRadioButton *NewPictureWindow::presetButton(int number) const
{
    switch (number) {
    case 1:
        return RadioButton1;
    case 2:
        return RadioButton2;
    case 3:
        return RadioButton3;
    case 4:
        return RadioButton4;
    case 5:
        return RadioButton5;
    case 6:
        return RadioButton6;
    case 7:
        return RadioButton7;
    case 8:
        return RadioButton8;
    default:
        return nullptr;
    }
}

// The stored position has been applied by windowSettings before this runs; the window is placed
// over the main window regardless, so it opens where the user is looking.
void NewPictureWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;

    centreOverMainWindow();
    Edit1->setText(windowSettings->read(kWidthKey, kDefaultSide));
    Edit2->setText(windowSettings->read(kHeightKey, kDefaultSide));
    // The custom choice keeps the last confirmed size even when the fields are overridden below.
    RadioButton8->setText(Edit1->text() + QLatin1Char('x') + Edit2->text());

    if (m_copiedSelection.width() > 0)
        Edit1->setText(QString::number(m_copiedSelection.width()));
    if (m_copiedSelection.height() > 0)
        Edit2->setText(QString::number(m_copiedSelection.height()));
    if (const QClipboard *clipboard = QGuiApplication::clipboard()) {
        const QImage bitmap = clipboard->image();
        if (!bitmap.isNull()) {
            Edit1->setText(QString::number(bitmap.width()));
            Edit2->setText(QString::number(bitmap.height()));
        }
    }

    uncheckAllRadioButtons();
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

void NewPictureWindow::hideEvent(QHideEvent *event)
{
    // A preset's delayed OK must not reach a window that is no longer open.
    if (!event->spontaneous())
        Timer1->stop();
    QDialog::hideEvent(event);
}

// Client areas, as windowSettings keeps positions: the frame is not known before the first show.
void NewPictureWindow::centreOverMainWindow()
{
    if (const QWidget *main = parentWidget())
        ScreenFit::centreOver(this, main);
}

// Exclusive radio buttons cannot be unchecked directly; lifting the exclusivity for a moment
// lets the checked one go.
void NewPictureWindow::uncheckAllRadioButtons()
{
    for (int number = 1; number <= 8; ++number) {
        QRadioButton *radio = presetButton(number);
        if (!radio->isChecked())
            continue;
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

void NewPictureWindow::presetClick(int number)
{
    if (number < 1 || number > 7)
        return;
    presetButton(number)->setChecked(true);
    const Preset &preset = kPresets[number - 1];
    Edit1->setText(QString::number(preset.width));
    Edit2->setText(QString::number(preset.height));
    Timer1->start();
}

void NewPictureWindow::RadioButton8Click()
{
    RadioButton8->setChecked(true);
    const QString caption = RadioButton8->text();
    const int x = caption.indexOf(QLatin1Char('x'));
    Edit1->setText(x < 0 ? QString() : caption.left(x).trimmed());
    Edit2->setText(caption.mid(x + 1).trimmed());
}

void NewPictureWindow::Timer1Timer()
{
    Timer1->stop();
    btnOKClick();
}

bool NewPictureWindow::acceptField(QLineEdit *edit, int &value)
{
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok);
    if (!ok)
        value = 0;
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

void NewPictureWindow::btnOKClick()
{
    int width = 0;
    const bool widthOk = acceptField(Edit1, width);
    m_width = width;
    if (!widthOk)
        return;

    int height = 0;
    const bool heightOk = acceptField(Edit2, height);
    m_height = height;
    if (!heightOk)
        return;

    windowSettings->save(kWidthKey, Edit1->text());
    windowSettings->save(kHeightKey, Edit2->text());
    accept();
}

void NewPictureWindow::AdvGlowButton1Click()
{
    reject();
}

// Every way of closing (OK, Cancel, Esc, the close box) ends here.
void NewPictureWindow::done(int result)
{
    Timer1->stop();
    if (isVisible())
        windowSettings->savePosition();
    QDialog::done(result);
}

int NewPictureWindow::shortcutNumber(const QKeyEvent *event)
{
    // The numeric keypad's digits are left to the focused control.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::KeypadModifier))
        return 0;
    if (event->key() < Qt::Key_1 || event->key() > Qt::Key_8)
        return 0;
    return event->key() - Qt::Key_0;
}

bool NewPictureWindow::previewKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    const int number = shortcutNumber(event);
    if (number == 0)
        return false;
    if (number == 8)
        RadioButton8Click();
    else
        presetClick(number);
    Timer1->stop();
    btnOKClick();
    return true;
}

void NewPictureWindow::keyPressEvent(QKeyEvent *event)
{
    if (previewKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NewPictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType() && watched != this) {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Claim the window's own keys so no shortcut elsewhere takes them first.
            if (shortcutNumber(key) != 0) {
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
