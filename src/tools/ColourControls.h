#pragma once

#include "picture/ColorRef.h"
#include "picture/Transparency.h"

#include <QWidget>

class CommandTable;
class HexColourField;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class ScreenColourPicker;
class SettingsStore;

// The colour row of the tool bar: pen and back colour swatches with the pen colour's hex field,
// the pipette and the swap/default marks, the " Transparency " group (on, colour, mode) and the
// " Picture " group (roll or move, and its four arrows).
class ColourControls : public QWidget
{
    Q_OBJECT
public:
    ColourControls(const CommandTable &commands, QWidget *parent = nullptr);

    ColorRef penColor() const { return m_pen; }
    ColorRef backColor() const { return m_back; }
    // The pen colour also rewrites the hex field.
    void setPenColor(ColorRef colour);
    void setBackColor(ColorRef colour);

    bool transparentOn() const;
    void setTransparentOn(bool on);
    Transparency::Mode transparentMode() const;
    void setTransparentMode(Transparency::Mode mode);
    ColorRef transparentColor() const { return m_transparent; }
    void setTransparentColor(ColorRef colour);

    bool roll() const;
    void setRoll(bool on);

    // Pen and back colour change places (the swap mark, key X).
    void swapColours();
    // White pen, black back (the default marks, key D).
    void resetColours();
    // True while the hex field has the focus: the keys are the field's then, not the window's.
    bool penColourEditing() const { return m_penColourEditing; }

    // Lets the user take a colour from the screen. The pen pipette gives it to the pen colour,
    // or to the back colour alone when SHIFT is held as it is taken; the transparent pipette to
    // the transparent colour.
    void startPenPipette();
    void startTransparentPipette();

    // The colours and boxes as the settings hold them (the transparent mode and colour are read
    // once the source image window exists).
    void loadColours(const SettingsStore &store);
    void loadTransparency(const SettingsStore &store);
    void save(SettingsStore &store) const;

signals:
    // The pen, back or transparent colour has a new value.
    void coloursChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Colours {
        ColorRef pen, back, transparent;
        bool operator!=(const Colours &other) const
        {
            return pen != other.pen || back != other.back || transparent != other.transparent;
        }
    };
    enum class PipetteTarget { PenOrBack, Transparent };

    Colours colours() const { return {m_pen, m_back, m_transparent}; }
    void notifyIfChanged(const Colours &before);
    static void paintSwatch(QFrame *swatch, ColorRef colour);
    void storePen(ColorRef colour);
    void storeBack(ColorRef colour);
    void storeTransparent(ColorRef colour);
    // The pen colour read from the hex field's text, as typing and the toggle give it.
    void penFromText();

    void onSwatchClicked(QWidget *swatch);
    // Only the swatches answer the right button; the marks take it and do nothing.
    void onSwatchRightPressed(QWidget *swatch, Qt::KeyboardModifiers modifiers);
    void onPenTextEntered();
    void onPenTextLeft();
    void onColourPicked(ColorRef colour);

    ColorRef m_pen = 0xFFFFFF;
    ColorRef m_back = 0;
    ColorRef m_transparent = 0;
    bool m_penColourEditing = false;
    PipetteTarget m_pipetteTarget = PipetteTarget::PenOrBack;
    QFrame *m_penSwatch = nullptr;
    QFrame *m_backSwatch = nullptr;
    HexColourField *m_penText = nullptr;
    QLabel *m_swapMark = nullptr;
    QLabel *m_defaultPenMark = nullptr;
    QLabel *m_defaultBackMark = nullptr;
    QCheckBox *m_transparentOn = nullptr;
    QFrame *m_transparentSwatch = nullptr;
    QComboBox *m_transparentMode = nullptr;
    QCheckBox *m_roll = nullptr;
    ScreenColourPicker *m_picker = nullptr;
};
