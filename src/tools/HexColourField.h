#pragma once

#include <QLineEdit>

// A line edit that holds at most six upper-case hexadecimal digits, whatever is typed, pasted
// or set into it; a click selects the whole text. It reports the focus coming and going and
// every key released in it, so its owner can follow the typing with a colour.
class HexColourField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int MaxDigits = 6;

    explicit HexColourField(QWidget *parent = nullptr);

signals:
    void focusEntered();
    // Not when a popup (the field's own context menu) takes the focus for a moment.
    void focusLeft();
    void keyReleased();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void keepDigits();

    bool m_keepingDigits = false;
};
