/*
 * Builds a dialog whose text field, font box, size box and style boxes each rerun renderPreview,
 * which renders through TextRender into the preview control; renderTextOver renders over a given
 * background instead. OK renders once more, copies the preview's image to the clipboard, emits
 * statusMessage and accepts, and every way of closing goes through done, which saves the settings.
 * Each programmatic show centres the window over its parent, reloads the stored settings without
 * signals, renders, and queues selectText. An event filter on the child widgets takes Esc and
 * ENTER before the focused control and turns a click on the colour swatch into the colour dialog.
 */
#include "tools/AddTextWindow.h"

#include "app/DialogProvider.h"
#include "app/ScreenFit.h"
#include "app/SettingsKeys.h"
#include "app/UiTools.h"
#include "app/WindowSettings.h"
#include "picture/ImageControl.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Both the spin box's first value and the fallback when no size is stored.
constexpr int kDefaultSize = 8;
// The spin box allows any size a picture of the editor can use and more; larger sizes would
// only make bitmaps that no picture can hold.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 999;

const QString kStatusText = QStringLiteral("Bitmap with text added to clipboard!");

// Return is the main key and Enter the keypad's; both confirm.
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

AddTextWindow::AddTextWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddText"));
    setWindowTitle(QStringLiteral("Add TEXT"));
    resize(318, 332);
    setMinimumSize(318, 332);
    windowSettings = new WindowSettings(this);
    windowSettings->restoreOnlyPosition = true;

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    m_textLabel = new QLabel(QStringLiteral("Text to add:"), this);
    named(m_textLabel, "Label1");
    m_textField = new QLineEdit(this);
    named(m_textField, "Edit1");
    QFont fieldFont = m_textField->font();
    fieldFont.setPixelSize(16);
    m_textField->setFont(fieldFont);
    m_textLabel->setBuddy(m_textField);

    m_attributesLabel = new QLabel(QStringLiteral("Font attributes"), this);
    named(m_attributesLabel, "Label2");
    m_fontLabel = new QLabel(QStringLiteral("Font:"), this);
    named(m_fontLabel, "Label3");
    m_fontBox = new QComboBox(this);
    named(m_fontBox, "ComboBox1");
    m_fontBox->setEditable(true);
    // ENTER in the box is OK, never "add this name to the list".
    m_fontBox->setInsertPolicy(QComboBox::NoInsert);
    m_fontBox->setMaxVisibleItems(20);
    m_fontLabel->setBuddy(m_fontBox);

    m_sizeLabel = new QLabel(QStringLiteral("Size:"), this);
    named(m_sizeLabel, "Label4");
    m_sizeBox = new QSpinBox(this);
    named(m_sizeBox, "spSize");
    // QSpinBox clamps any value outside 1 to 999, including one read from the settings.
    m_sizeBox->setRange(kMinSize, kMaxSize);
    m_sizeBox->setValue(kDefaultSize);
    m_sizeLabel->setBuddy(m_sizeBox);

    m_boldBox = new QCheckBox(QStringLiteral("Bold"), this);
    named(m_boldBox, "cbxBold");
    m_italicBox = new QCheckBox(QStringLiteral("Italic"), this);
    named(m_italicBox, "cbxItalic");
    m_antialiasBox = new QCheckBox(QStringLiteral("AntiAlsiasing"), this);
    named(m_antialiasBox, "cbxAntiAlias");
    m_transparentBox = new QCheckBox(QStringLiteral("Transparent"), this);
    named(m_transparentBox, "cbxTransparent");

    m_fontColorLabel = new QLabel(QStringLiteral("Font color:"), this);
    named(m_fontColorLabel, "Label6");
    m_fontColorSwatch = new QFrame(this);
    named(m_fontColorSwatch, "pnlFontColor");
    m_fontColorSwatch->setFixedSize(40, 20);
    m_fontColorSwatch->setToolTip(QStringLiteral(" Transparent color picker "));
    m_fontColorSwatch->setCursor(Qt::PointingHandCursor);
    // A QFrame has no click signal, so eventFilter turns a left release inside it into
    // onFontColorClicked.
    m_fontColorSwatch->installEventFilter(this);
    paintFontColorSwatch();

    m_previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    named(m_previewLabel, "Label5");
    m_previewScroll = new QScrollArea(this);
    named(m_previewScroll, "ScrollBox1");
    m_previewScroll->setBackgroundRole(QPalette::Window);
    QPalette silver = m_previewScroll->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_previewScroll->setPalette(silver);
    m_previewScroll->setAutoFillBackground(true);
    m_previewScroll->setWidgetResizable(false);
    m_previewScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_preview = new ImageControl;
    named(m_preview, "imgPreview");
    m_previewScroll->setWidget(m_preview);
    // The viewport fills nothing itself, so the scroll area's silver shows around a preview
    // smaller than it.
    m_previewScroll->viewport()->setAutoFillBackground(false);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    named(m_cancelButton, "AdvGlowButton1");
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    named(m_okButton, "AdvGlowButton4");
    m_okButton->setDefault(true);

    // A sample of what the window makes.
    m_decoration = new QLabel(this);
    named(m_decoration, "Image1");
    // Rendered once with fixed values; no control changes this sample.
    TextStyle sample;
    sample.family = QStringLiteral("serif");
    sample.pointSize = 18;
    sample.bold = true;
    sample.italic = true;
    sample.antialiased = true;
    sample.colour = QColor(0x1F, 0x4E, 0xA8);
    sample.transparent = true;
    QImage sampleBackground(64, 64, QImage::Format_RGB32);
    sampleBackground.fill(palette().color(QPalette::Window));
    m_decoration->setPixmap(QPixmap::fromImage(TextRender::render(
        QStringLiteral("Aa"), sample, TextRender::DefaultDpi, sampleBackground)));

    auto *attributes = new QGridLayout;
    attributes->setHorizontalSpacing(6);
    attributes->setVerticalSpacing(3);
    attributes->addWidget(m_fontLabel, 0, 0);
    attributes->addWidget(m_fontBox, 0, 1, 1, 3);
    attributes->addWidget(m_sizeLabel, 1, 0);
    attributes->addWidget(m_sizeBox, 1, 1);
    attributes->addWidget(m_fontColorLabel, 1, 2, Qt::AlignRight);
    attributes->addWidget(m_fontColorSwatch, 1, 3, Qt::AlignLeft);
    attributes->addWidget(m_boldBox, 2, 1);
    attributes->addWidget(m_italicBox, 2, 2, 1, 2);
    attributes->addWidget(m_antialiasBox, 3, 1);
    attributes->addWidget(m_transparentBox, 3, 2, 1, 2);
    attributes->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_decoration);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->setSpacing(3);
    outer->addWidget(m_textLabel);
    outer->addWidget(m_textField);
    outer->addSpacing(4);
    outer->addWidget(m_attributesLabel);
    outer->addLayout(attributes);
    outer->addSpacing(4);
    outer->addWidget(m_previewLabel);
    outer->addWidget(m_previewScroll, 1);
    outer->addLayout(buttons);

    // Runs before the controls are connected, and blocks the box's signals itself, so filling the
    // list renders nothing.
    buildFontList();

    connect(m_textField, &QLineEdit::textChanged, this, &AddTextWindow::renderPreview);
    connect(m_fontBox, &QComboBox::currentTextChanged, this, &AddTextWindow::renderPreview);
    connect(m_sizeBox, &QSpinBox::valueChanged, this, &AddTextWindow::renderPreview);
    for (QCheckBox *box : {m_boldBox, m_italicBox, m_antialiasBox, m_transparentBox})
        connect(box, &QCheckBox::toggled, this, &AddTextWindow::renderPreview);
    connect(m_okButton, &QPushButton::clicked, this, &AddTextWindow::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &AddTextWindow::onCancelClicked);

    // The window sees keys before its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    renderPreview();
}

AddTextWindow::~AddTextWindow()
{
    windowSettings->windowDestroyed();
}

// Built once: the families installed while the program runs are the ones it started with.
void AddTextWindow::buildFontList()
{
    const QStringList families = TextRender::installedFamilies();
    const QSignalBlocker blocker(m_fontBox);
    m_fontBox->addItems(families);
    const QString preferred =
        TextRender::preferredFamily(families, TextRender::systemSansSerifFamily());
    // The match ignores case; if the preferred family is absent, findText gives -1 and no item is
    // chosen.
    m_fontBox->setCurrentIndex(m_fontBox->findText(preferred, Qt::MatchFixedString));
}

TextStyle AddTextWindow::textStyle() const
{
    TextStyle style;
    // Spaces typed around a name don't change the family.
    style.family = m_fontBox->currentText().trimmed();
    style.pointSize = m_sizeBox->value();
    style.bold = m_boldBox->isChecked();
    style.italic = m_italicBox->isChecked();
    style.antialiased = m_antialiasBox->isChecked();
    style.colour = m_fontColor;
    style.transparent = m_transparentBox->isChecked();
    return style;
}

QString AddTextWindow::text() const
{
    return m_textField->text();
}

bool AddTextWindow::transparentText() const
{
    return m_transparentBox->isChecked();
}

QImage AddTextWindow::renderedText() const
{
    // Whatever the preview holds last, a plain rendering or one from renderTextOver.
    return m_preview->image();
}

qreal AddTextWindow::fontResolution() const
{
    // Before the window is shown it may have no screen; the primary screen is used, and DefaultDpi
    // when there is none or it reports no positive value.
    const QScreen *s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    const qreal dpi = s ? s->logicalDotsPerInchY() : 0;
    return dpi > 0 ? dpi : TextRender::DefaultDpi;
}

// Every change starts again from white, so Transparent shows the same preview as opaque text;
// its difference shows where the text is dropped on the picture.
void AddTextWindow::renderPreview()
{
    m_preview->setImage(TextRender::render(text(), textStyle(), fontResolution()));
}

QImage AddTextWindow::renderTextOver(const QImage &background)
{
    // The preview now holds this result until any control change reruns renderPreview.
    m_preview->setImage(TextRender::render(text(), textStyle(), fontResolution(), background));
    return m_preview->image();
}

void AddTextWindow::selectText()
{
    m_textField->setFocus(Qt::OtherFocusReason);
    m_textField->selectAll();
}

void AddTextWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show by the system, such as a restore from minimize, keeps the user's unsaved edits rather
    // than reloading stored ones.
    if (event->spontaneous())
        return;
    // The stored position has been applied by windowSettings; the window still opens over the
    // main window, where the user is looking.
    if (const QWidget *main = parentWidget())
        ScreenFit::centreOver(this, main);
    // loadSettings changes the controls silently, so the preview is rendered here once.
    loadSettings();
    renderPreview();
    // After the show has settled, so no focus change of the show takes the selection away.
    QMetaObject::invokeMethod(this, &AddTextWindow::selectText, Qt::QueuedConnection);
}

void AddTextWindow::loadSettings()
{
    {
        // The blockers end with this scope; the check boxes are set silently by
        // setCheckedSilently. The font and colour are not stored and keep their current values.
        const QSignalBlocker textBlocker(m_textField);
        const QSignalBlocker sizeBlocker(m_sizeBox);
        m_textField->setText(windowSettings->read(SettingsKeys::TextToAdd, QString()));
        m_sizeBox->setValue(windowSettings->read(SettingsKeys::TextFontSize, kDefaultSize));
    }
    UiTools::setCheckedSilently(m_boldBox, windowSettings->read(SettingsKeys::TextBold, false));
    UiTools::setCheckedSilently(m_italicBox, windowSettings->read(SettingsKeys::TextItalic, false));
    UiTools::setCheckedSilently(m_antialiasBox,
                                windowSettings->read(SettingsKeys::TextAntialiased, false));
    UiTools::setCheckedSilently(m_transparentBox,
                                windowSettings->read(SettingsKeys::TextTransparent, false));
}

void AddTextWindow::saveSettings()
{
    // The same six values loadSettings reads back.
    windowSettings->save(SettingsKeys::TextToAdd, m_textField->text());
    windowSettings->save(SettingsKeys::TextFontSize, m_sizeBox->value());
    windowSettings->save(SettingsKeys::TextBold, m_boldBox->isChecked());
    windowSettings->save(SettingsKeys::TextItalic, m_italicBox->isChecked());
    windowSettings->save(SettingsKeys::TextAntialiased, m_antialiasBox->isChecked());
    windowSettings->save(SettingsKeys::TextTransparent, m_transparentBox->isChecked());
}

void AddTextWindow::paintFontColorSwatch()
{
    QPalette pal = m_fontColorSwatch->palette();
    pal.setColor(QPalette::Window, m_fontColor);
    m_fontColorSwatch->setPalette(pal);
    // A black colour gives background #000000; the palette is set as well.
    m_fontColorSwatch->setStyleSheet(QStringLiteral("#pnlFontColor { background: %1; border: "
                                                    "1px solid #808080; }")
                                         .arg(m_fontColor.name()));
}

// Always offered from black, whatever the colour is now.
void AddTextWindow::onFontColorClicked()
{
    // No colour or an invalid one counts as cancelled and leaves colour, swatch and preview
    // unchanged.
    const std::optional<QColor> chosen =
        DialogProvider::current().color(this, QColor(Qt::black), QStringLiteral("Font color"));
    if (!chosen || !chosen->isValid())
        return;
    m_fontColor = chosen->toRgb();
    // The text colour is always opaque, even when the dialog returns a translucent one.
    m_fontColor.setAlpha(255);
    paintFontColorSwatch();
    renderPreview();
}

void AddTextWindow::onOkClicked()
{
    // Replaces any renderTextOver result, so the clipboard gets the current text on the plain
    // rendering.
    renderPreview();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(renderedText());
    emit statusMessage(kStatusText);
    // accept goes through done, which saves the settings.
    accept();
}

void AddTextWindow::onCancelClicked()
{
    reject();
}

// Every way of closing (OK, Cancel, Esc, the close box) ends here.
void AddTextWindow::done(int result)
{
    // Saved before QDialog::done hides the window, for every result.
    saveSettings();
    QDialog::done(result);
}

bool AddTextWindow::handleWindowKey(QKeyEvent *event)
{
    // Only plain, Shift and keypad keys qualify; Ctrl+ENTER goes to the control, while the
    // keypad's Enter, which carries KeypadModifier, still counts.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    if (event->key() == Qt::Key_Escape) {
        onCancelClicked();
        return true;
    }
    if (isEnter(event->key())) {
        // Goes through the button's clicked signal, the same path as a mouse click on OK.
        m_okButton->click();
        return true;
    }
    return false;
}

bool AddTextWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Acting on the release, and only inside the swatch, means pressing then moving off it opens
    // nothing.
    if (watched == m_fontColorSwatch && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_fontColorSwatch->rect().contains(mouse->position().toPoint())) {
            onFontColorClicked();
            return true;
        }
    }
    // Keys of a popup (the font list dropped down) stay the popup's.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Widgets in another window, such as the dropped-down font list, are left alone.
    if (widget && widget->window() == this &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool windowKey = key->key() == Qt::Key_Escape || isEnter(key->key());
        // Accepting the override makes Esc and ENTER arrive as a KeyPress instead of firing a
        // shortcut, and the control doesn't see the override.
        if (event->type() == QEvent::ShortcutOverride) {
            if (windowKey && !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
                key->accept();
                return true;
            }
        } else if (handleWindowKey(key)) {
            key->accept();
            return true;
        }
    }
    // Events not handled above go to QDialog.
    return QDialog::eventFilter(watched, event);
}
