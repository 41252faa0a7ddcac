/*
 * Builds the colour row widget and keeps the pen, back and transparent colours as 24-bit values
 * that the swatches, the pen hex field and the settings all mirror. Every path that changes a
 * colour runs the same way: the setters, swap, reset, typing in the hex field, the right-button
 * toggles, the colour dialog and the screen pipette. Each takes a snapshot with colours(), stores
 * through the store helpers that mask and repaint, and then calls notifyIfChanged, so
 * coloursChanged fires at most once per action and only when a value really differs. Mouse input
 * on the swatches and marks arrives through eventFilter, which turns presses and releases into
 * clicks and right-button toggles. The pipette target is set before the picker starts and read
 * when the picker reports its colour.
 */
#include "tools/ColourControls.h"

#include "app/CommandButtons.h"
#include "app/DialogProvider.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "tools/HexColour.h"
#include "tools/HexColourField.h"
#include "tools/ScreenColourPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// Makes a 22 by 22 boxed frame that fills its own background, so the palette colour paintSwatch
// sets is what shows; a caller may resize it afterwards, as the transparent swatch is.
QFrame *swatch(QWidget *parent, const char *name, const QString &hint)
{
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setToolTip(hint);
    p->setFixedSize(22, 22);
    p->setFrameShape(QFrame::Box);
    p->setAutoFillBackground(true);
    p->setCursor(Qt::PointingHandCursor);
    return p;
}

// Makes an 18 by 24 centred label that serves as a clickable mark; its clicks come through
// ColourControls::eventFilter, since a label has no click signal of its own.
QLabel *glyph(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(18, 24);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

ColourControls::ColourControls(const CommandTable &commands, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColourControls"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    m_penSwatch = swatch(this, "pnlPenColor", QStringLiteral(" PEN  Color - picker "));
    m_backSwatch = swatch(this, "pnlBackColor", QStringLiteral(" BACK Color - picker "));
    m_penText = new HexColourField(this);
    m_penText->setObjectName(QStringLiteral("edPenColor"));
    m_penText->setToolTip(QStringLiteral(" Text Pen color picker "));
    // Wide enough for six hex digits in the field's own font plus 14 pixels of room, and never
    // narrower than 54 pixels.
    m_penText->setFixedWidth(
        std::max(54, m_penText->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDD")) + 14));
    // Matches m_pen's initial white, so the field and the stored pen agree before any setting is
    // loaded.
    m_penText->setText(QStringLiteral("FFFFFF"));
    m_swapMark = glyph(this, "Image3", QStringLiteral("\u21C4"),
                       QStringLiteral(" Switch Pen and Back colors   (X) "));
    m_defaultPenMark = glyph(this, "Image4", QStringLiteral("\u25A3"),
                             QStringLiteral(" Default Pen and Back colors   (D) "));
    m_defaultBackMark = glyph(this, "Image5", QStringLiteral("\u25A1"),
                              QStringLiteral(" Default Pen and Back colors   (D) "));
    row->addWidget(m_penSwatch);
    row->addWidget(m_backSwatch);
    row->addWidget(m_penText);
    row->addWidget(CommandButtons::make(this, commands, QStringLiteral("penPipette")));
    row->addWidget(m_swapMark);
    row->addWidget(m_defaultPenMark);
    row->addWidget(m_defaultBackMark);

    auto *transparency = new QGroupBox(QStringLiteral(" Transparency "), this);
    transparency->setObjectName(QStringLiteral("GroupBox1"));
    auto *t = new QHBoxLayout(transparency);
    t->setContentsMargins(4, 0, 4, 2);
    m_transparentOn = new QCheckBox(QStringLiteral("On"), transparency);
    m_transparentOn->setObjectName(QStringLiteral("cbxTransparent"));
    m_transparentSwatch = swatch(transparency, "pnlTransparentColor",
                                 QStringLiteral(" Transparent color picker    LMB  or (T) "));
    m_transparentSwatch->setFixedSize(18, 18);
    QToolButton *pipette =
        CommandButtons::make(transparency, commands, QStringLiteral("transparentPipette"));
    pipette->setMinimumSize(22, 22);
    m_transparentMode = new QComboBox(transparency);
    m_transparentMode->setObjectName(QStringLiteral("cbTransparentMode"));
    m_transparentMode->addItems({QStringLiteral("Auto"), QStringLiteral("Fixed")});
    // Clicks leave the focus where it is; ENTER in the hex field sends it here.
    m_transparentMode->setFocusPolicy(Qt::TabFocus);
    t->addWidget(m_transparentOn);
    t->addWidget(m_transparentSwatch);
    t->addWidget(pipette);
    t->addWidget(m_transparentMode);
    row->addWidget(transparency);

    auto *picture = new QGroupBox(QStringLiteral(" Picture "), this);
    picture->setObjectName(QStringLiteral("GroupBox2"));
    auto *p = new QHBoxLayout(picture);
    p->setContentsMargins(4, 0, 4, 2);
    p->setSpacing(0);
    m_roll = new QCheckBox(QStringLiteral("Roll / Move"), picture);
    m_roll->setObjectName(QStringLiteral("cbxRoll"));
    // Checked by default, the same default loadColours falls back to when the setting is absent.
    m_roll->setChecked(true);
    p->addWidget(m_roll);
    for (const char *id : {"rollLeft", "rollRight", "rollUp", "rollDown"}) {
        QToolButton *b = CommandButtons::make(picture, commands, QLatin1String(id));
        b->setMinimumSize(22, 22);
        p->addWidget(b);
    }
    row->addWidget(picture, 1);

    // The swatches start from the members' initial values: white pen, black back, black
    // transparent.
    paintSwatch(m_penSwatch, m_pen);
    paintSwatch(m_backSwatch, m_back);
    paintSwatch(m_transparentSwatch, m_transparent);

    // These six widgets send their mouse presses and releases through eventFilter; no other widget
    // is filtered.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_penSwatch, m_backSwatch, m_transparentSwatch,
                                          m_swapMark, m_defaultPenMark, m_defaultBackMark})
        w->installEventFilter(this);
    connect(m_penText, &HexColourField::focusEntered, this, &ColourControls::onPenTextEntered);
    connect(m_penText, &HexColourField::focusLeft, this, &ColourControls::onPenTextLeft);
    // The pen colour follows each key released in the field, so the swatch updates while the user
    // types; penFromText emits only if the parsed colour differs.
    connect(m_penText, &HexColourField::keyReleased, this, &ColourControls::penFromText);
    // A paste or drop with the mouse has no key to follow.
    connect(m_penText, &QLineEdit::textEdited, this, &ColourControls::penFromText);
    connect(m_penText, &QLineEdit::returnPressed, this,
            [this] { m_transparentMode->setFocus(Qt::TabFocusReason); });

    // One picker serves both pipettes; m_pipetteTarget decides where the picked colour goes.
    m_picker = new ScreenColourPicker(this);
    connect(m_picker, &ScreenColourPicker::colourPicked, this, &ColourControls::onColourPicked);
}

void ColourControls::notifyIfChanged(const Colours &before)
{
    // All three colours are compared, so a store of the same value, or a swap of two equal
    // colours, emits nothing.
    if (colours() != before)
        emit coloursChanged();
}

void ColourControls::paintSwatch(QFrame *swatch, ColorRef colour)
{
    QPalette pal = swatch->palette();
    // Both the palette and a style sheet are set; the selector uses the object name, so the rule
    // styles only this frame and none of its children.
    pal.setColor(QPalette::Window, Colors::toQColor(colour));
    swatch->setPalette(pal);
    swatch->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid #808080; }")
                              .arg(swatch->objectName(), Colors::toQColor(colour).name()));
}

void ColourControls::storePen(ColorRef colour)
{
    // Only the low 24 bits are kept, so a top byte in the input is dropped before the colour is
    // compared, shown or saved. Stores repaint but never emit; their callers do that through
    // notifyIfChanged.
    m_pen = colour & 0xFFFFFF;
    paintSwatch(m_penSwatch, m_pen);
}

void ColourControls::storeBack(ColorRef colour)
{
    // Masked and repainted as storePen does; the back colour has no text field to rewrite.
    m_back = colour & 0xFFFFFF;
    paintSwatch(m_backSwatch, m_back);
}

void ColourControls::storeTransparent(ColorRef colour)
{
    // Masked the same way, so the saved transparent colour also stays within 24 bits.
    m_transparent = colour & 0xFFFFFF;
    paintSwatch(m_transparentSwatch, m_transparent);
}

void ColourControls::setPenColor(ColorRef colour)
{
    const Colours before = colours();
    storePen(colour);
    // The field is written from the masked value, so it shows what was stored rather than what was
    // passed in.
    m_penText->setText(HexColour::toHexText(m_pen));
    notifyIfChanged(before);
}

void ColourControls::setBackColor(ColorRef colour)
{
    const Colours before = colours();
    // Only the swatch changes; the hex field belongs to the pen alone.
    storeBack(colour);
    notifyIfChanged(before);
}

bool ColourControls::transparentOn() const
{
    return m_transparentOn->isChecked();
}

void ColourControls::setTransparentOn(bool on)
{
    // A check box, not a colour, so no coloursChanged is emitted.
    m_transparentOn->setChecked(on);
}

Transparency::Mode ColourControls::transparentMode() const
{
    // Index 1 is Fixed; any other index, including -1 for a combo with no current item, reads as
    // Auto.
    return m_transparentMode->currentIndex() == 1 ? Transparency::Mode::Fixed
                                                  : Transparency::Mode::Auto;
}

void ColourControls::setTransparentMode(Transparency::Mode mode)
{
    // The same index mapping that save writes and loadTransparency reads back.
    m_transparentMode->setCurrentIndex(mode == Transparency::Mode::Fixed ? 1 : 0);
}

void ColourControls::setTransparentColor(ColorRef colour)
{
    const Colours before = colours();
    storeTransparent(colour);
    notifyIfChanged(before);
}

bool ColourControls::roll() const
{
    return m_roll->isChecked();
}

void ColourControls::setRoll(bool on)
{
    m_roll->setChecked(on);
}

void ColourControls::swapColours()
{
    const Colours before = colours();
    // The pen is kept aside because storePen overwrites m_pen before the back colour is stored.
    // E.g. a white pen and black back become a black pen and white back.
    const ColorRef pen = m_pen;
    storePen(m_back);
    storeBack(pen);
    // Rewritten after both stores, from the pen's new masked value.
    m_penText->setText(HexColour::toHexText(m_pen));
    notifyIfChanged(before);
}

void ColourControls::resetColours()
{
    const Colours before = colours();
    // The back is stored first; the pen then goes through the field so both end up in step.
    storeBack(0);
    m_penText->setText(QStringLiteral("FFFFFF"));
    // The pen is parsed from the text just written, the same path typing takes, so the field and
    // m_pen cannot disagree.
    storePen(HexColour::fromHexText(m_penText->text()));
    notifyIfChanged(before);
}

void ColourControls::penFromText()
{
    const Colours before = colours();
    // Runs on every key release and every mouse edit; the text is parsed as it stands, and the
    // field is tidied only when the focus leaves it.
    storePen(HexColour::fromHexText(m_penText->text()));
    notifyIfChanged(before);
}

void ColourControls::onPenTextEntered()
{
    // Read through penColourEditing until the focus leaves the field.
    m_penColourEditing = true;
}

void ColourControls::onPenTextLeft()
{
    // Replaces whatever was typed with the text of the stored colour, so a half-typed value does
    // not stay in the field.
    m_penText->setText(HexColour::toHexText(m_pen));
    m_penColourEditing = false;
}

bool ColourControls::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only mouse presses and releases on widgets are handled; every other event goes to the base
    // filter.
    if (!widget ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    // A right press acts at once and is consumed on any of the six widgets; onSwatchRightPressed
    // does nothing for the marks.
    if (press && mouse->button() == Qt::RightButton) {
        onSwatchRightPressed(widget, mouse->modifiers());
        return true;
    }
    // Other buttons, and the right button's release, pass on unconsumed.
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A click is the left button let go over the control it was pressed on.
    if (press || !widget->rect().contains(mouse->position().toPoint()))
        return true;
    // Anything else that reaches this point is one of the three swatches.
    if (widget == m_swapMark)
        swapColours();
    else if (widget == m_defaultPenMark || widget == m_defaultBackMark)
        resetColours();
    else
        onSwatchClicked(widget);
    return true;
}

void ColourControls::onSwatchClicked(QWidget *swatch)
{
    // The transparent colour starts from the pen colour, the colour the user draws with.
    const ColorRef start = swatch == m_backSwatch ? m_back : m_pen;
    // The dialog's title names the swatch; anything that is neither pen nor back swatch is the
    // transparent one.
    const QString title = swatch == m_penSwatch    ? QStringLiteral("Pen color")
                          : swatch == m_backSwatch ? QStringLiteral("Back color")
                                                   : QStringLiteral("Transparent color");
    const std::optional<QColor> chosen =
        DialogProvider::current().color(window(), Colors::toQColor(start), title);
    // A cancelled dialog gives no value or an invalid colour; either leaves all three colours
    // unchanged.
    if (!chosen || !chosen->isValid())
        return;
    const ColorRef colour = Colors::fromQColor(*chosen);
    // Each setter takes its own snapshot and notifies on its own.
    if (swatch == m_penSwatch)
        setPenColor(colour);
    else if (swatch == m_backSwatch)
        setBackColor(colour);
    else
        setTransparentColor(colour);
}

void ColourControls::onSwatchRightPressed(QWidget *swatch, Qt::KeyboardModifiers modifiers)
{
    // SHIFT with the right button on the pen or back swatch matches no branch, and neither does
    // any mark, so nothing is stored or emitted.
    const Colours before = colours();
    // E.g. a pen of 0x123456 becomes 000000, black; a black pen becomes ffffff, white.
    if (swatch == m_penSwatch && !(modifiers & Qt::ShiftModifier)) {
        // Through the field, as if the digits had been typed.
        m_penText->setText(m_pen != 0 ? QStringLiteral("000000") : QStringLiteral("ffffff"));
        storePen(HexColour::fromHexText(m_penText->text()));
    } else if (swatch == m_backSwatch && !(modifiers & Qt::ShiftModifier)) {
        // Not a toggle: any colour but black turns white, black stays.
        storeBack(m_back != 0 ? 0xFFFFFF : 0);
    } else if (swatch == m_transparentSwatch) {
        // Black and white in turn, as the T key does.
        storeTransparent(m_transparent != 0 ? 0 : 0xFFFFFF);
    }
    // One notification for whichever branch ran, and none if it stored the colour already held.
    notifyIfChanged(before);
}

void ColourControls::startPenPipette()
{
    // A second start while a pick is running is ignored, so the running pick's target cannot be
    // changed under it.
    if (m_picker->isPicking())
        return;
    m_pipetteTarget = PipetteTarget::PenOrBack;
    m_picker->start();
}

void ColourControls::startTransparentPipette()
{
    if (m_picker->isPicking())
        return;
    m_pipetteTarget = PipetteTarget::Transparent;
    m_picker->start();
}

void ColourControls::onColourPicked(ColorRef colour)
{
    // The target was set when the pipette started; a pen pick goes to the back colour only if
    // SHIFT is down now.
    if (m_pipetteTarget == PipetteTarget::Transparent)
        setTransparentColor(colour);
    // SHIFT as it is now, not as it was when the pipette started.
    else if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
        setBackColor(colour);
    else
        setPenColor(colour);
}

void ColourControls::loadColours(const SettingsStore &store)
{
    // Defaults when a key is absent: white pen, black back, transparency off, roll on; the two
    // colour setters repaint and may emit coloursChanged.
    setPenColor(ColorRef(store.readInt(SettingsKeys::PenColor, 0xFFFFFF)));
    setBackColor(ColorRef(store.readInt(SettingsKeys::BackColor, 0)));
    // The check boxes are set directly; they carry no colour, so nothing is emitted for them.
    m_transparentOn->setChecked(store.readBool(SettingsKeys::Transparent, false));
    m_roll->setChecked(store.readBool(SettingsKeys::Roll, true));
}

void ColourControls::loadTransparency(const SettingsStore &store)
{
    // Only a stored 1 means Fixed; any other number loads as Auto.
    const int mode = store.readInt(SettingsKeys::TransparentMode, 0);
    setTransparentMode(mode == 1 ? Transparency::Mode::Fixed : Transparency::Mode::Auto);
    setTransparentColor(ColorRef(store.readInt(SettingsKeys::TransparentColor, 0)));
}

void ColourControls::save(SettingsStore &store) const
{
    // Colours are saved as their masked 24-bit values, so each int written here is never negative.
    store.saveInt(SettingsKeys::PenColor, int(m_pen));
    store.saveInt(SettingsKeys::BackColor, int(m_back));
    // The combo index is saved, which loadTransparency reads back with 1 as Fixed.
    store.saveInt(SettingsKeys::TransparentMode, m_transparentMode->currentIndex());
    store.saveBool(SettingsKeys::Transparent, m_transparentOn->isChecked());
    store.saveInt(SettingsKeys::TransparentColor, int(m_transparent));
    store.saveBool(SettingsKeys::Roll, m_roll->isChecked());
}
