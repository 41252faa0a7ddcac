#pragma once

#include "picture/ColorRef.h"
#include "picture/Transparency.h"

#include <QWidget>

class CommandTable;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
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

    // The colours and boxes as the settings hold them (the transparent mode and colour are read
    // once the source image window exists).
    void loadColours(const SettingsStore &store);
    void loadTransparency(const SettingsStore &store);
    void save(SettingsStore &store) const;

private:
    static void paintSwatch(QFrame *swatch, ColorRef colour);

    ColorRef m_pen = 0xFFFFFF;
    ColorRef m_back = 0;
    ColorRef m_transparent = 0;
    QFrame *m_penSwatch = nullptr;
    QFrame *m_backSwatch = nullptr;
    QLineEdit *m_penText = nullptr;
    QCheckBox *m_transparentOn = nullptr;
    QFrame *m_transparentSwatch = nullptr;
    QComboBox *m_transparentMode = nullptr;
    QCheckBox *m_roll = nullptr;
};
