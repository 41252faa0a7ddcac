#pragma once

#include "picture/ColorRef.h"

#include <QString>

// The pen colour as the six hexadecimal digits RRGGBB the user reads and types, and back.
namespace HexColour {

// "#RRGGBB", upper-case: pure red 0x0000FF gives "#FF0000".
QString toHexText(ColorRef colour);

// Reads RRGGBB after padding the text on the left with "0" to six characters, so "FF" is blue
// 0xFF0000 and an empty text black; characters after the sixth are ignored, and a character
// that is not a hexadecimal digit counts as 0.
ColorRef fromHexText(const QString &text);

// A text cut down to upper-case hexadecimal digits, and where its caret goes.
struct Digits {
    QString text;
    int caret = 0;
};

// Drops every character of text that is not a hexadecimal digit and upper-cases the rest; the
// caret stays before the same digit. Beyond maxDigits, the digits just before the caret (the
// ones an edit has just put there) are dropped too.
Digits keepDigits(const QString &text, int caret, int maxDigits);

} // namespace HexColour
