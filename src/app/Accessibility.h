#pragma once

#include <QString>

class QWidget;

// The names and descriptions a screen reader speaks for the controls of a window, filled in by
// one pass over the window instead of by every window on its own. A control keeps a name its
// window gave it; the pass names the rest from what the user sees next to them.
namespace Accessibility {

// True when text holds at least one letter: words a screen reader can speak, not a symbol
// such as an arrow alone.
bool hasWords(const QString &text);

// The words that name control, the first of these with a letter: a caption (without its '&'
// marks); for a part of a spin box or combo box, its owner's name; the label whose buddy it is;
// for a field (text, number, combo box, slider, list or other scroll area) the label beside it
// in its layout; its hint; for a field its placeholder text; the title of the group box it sits
// in. Empty when nothing names it.
QString nameFor(const QWidget *control);

// Gives every control of window (the window's own included, and those of the windows it
// parents) that a user can reach (it takes focus, or it is a button, slider, spin box, combo
// box or line edit) an accessible name where Qt would otherwise give it none, only a symbol, or
// only the title of its group box, and its hint as accessible description where it has none.
// Names set by the pass are brought up to date each time the window is shown and when a hint
// changes; names a window set itself are never touched.
void describeWindow(QWidget *window);

} // namespace Accessibility
