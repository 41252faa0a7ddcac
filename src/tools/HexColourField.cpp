#include "tools/HexColourField.h"

#include "tools/HexColour.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace {

// Consolas where it is installed, else the system's fixed-pitch font, at the size of the rest of
// the row.
QFont fixedPitchFont(const QFont &rowFont)
{
    const QString consolas = QStringLiteral("Consolas");
    QFont font = QFontDatabase::hasFamily(consolas)
                     ? QFont(consolas)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (rowFont.pointSizeF() > 0)
        font.setPointSizeF(rowFont.pointSizeF());
    return font;
}

} // namespace

HexColourField::HexColourField(QWidget *parent) : QLineEdit(parent)
{
    setFont(fixedPitchFont(font()));
    // No maxLength: it would cut "#RRGGBB" or a pasted "#12AB34" short before the digits are
    // picked out of it; keepDigits() limits the digits instead.
    connect(this, &QLineEdit::textChanged, this, &HexColourField::keepDigits);
}

void HexColourField::keepDigits()
{
    if (m_keepingDigits)
        return;
    const HexColour::Digits kept = HexColour::keepDigits(text(), cursorPosition(), MaxDigits);
    if (kept.text == text())
        return;
    QScopedValueRollback<bool> guard(m_keepingDigits, true);
    setText(kept.text);
    setCursorPosition(kept.caret);
}

void HexColourField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focusEntered();
}

void HexColourField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit focusLeft();
}

void HexColourField::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    emit keyReleased();
}

void HexColourField::mouseReleaseEvent(QMouseEvent *event)
{
    // After the line edit's own handling, which may drop the selection a drag would have moved.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        selectAll();
}
