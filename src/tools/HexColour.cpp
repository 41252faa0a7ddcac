/*
 * Converts a packed pen colour to "#RRGGBB" text and back, and strips typed text down to
 * hexadecimal digits for an input field. The packed colour keeps red in its lowest byte, so
 * toHexText prints that byte first. fromHexText and keepDigits both rely on digitValue, which
 * tells hexadecimal digits from every other character.
 */
#include "tools/HexColour.h"

#include <algorithm>

namespace {

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for any other character, so callers
// can test for a digit with ">= 0".
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

int byteAt(const QString &digits, int at)
{
    // The caller must guarantee indexes at and at + 1 exist. The max() makes a non-digit count as
    // 0, so "G1" reads as 0x01.
    return std::max(0, digitValue(digits.at(at))) * 16 + std::max(0, digitValue(digits.at(at + 1)));
}

} // namespace

namespace HexColour {

QString toHexText(ColorRef colour)
{
    return QString::asprintf("#%02X%02X%02X", unsigned(colour & 0xFF),
                             unsigned((colour >> 8) & 0xFF), unsigned((colour >> 16) & 0xFF));
}

ColorRef fromHexText(const QString &text)
{
    // rightJustified only pads and never truncates, so six characters always exist and anything
    // after the sixth is never read.
    const QString digits = text.rightJustified(6, QLatin1Char('0'));
    return Colors::rgb(byteAt(digits, 0), byteAt(digits, 2), byteAt(digits, 4));
}

Digits keepDigits(const QString &text, int caret, int maxDigits)
{
    Digits kept;
    kept.text = text;
    kept.caret = std::clamp(caret, 0, int(text.size()));
    // From the last character to the first, so the positions still to look at do not move.
    for (int i = int(kept.text.size()) - 1; i >= 0; --i) {
        if (digitValue(kept.text.at(i)) >= 0)
            continue;
        kept.text.remove(i, 1);
        if (i < kept.caret)
            --kept.caret;
    }
    kept.text = kept.text.toUpper();
    // Trims digits typed just before the caret. For example, typing "5" at 3 in "12AB34" gives
    // "12A5B34" with caret 4; excess is 1, so "5" goes and the caret returns to 3. When the caret
    // holds fewer digits than the excess, truncate() cuts the tail.
    const int excess = int(kept.text.size()) - std::max(0, maxDigits);
    if (excess > 0) {
        const int from = std::max(0, kept.caret - excess);
        const int before = kept.caret - from;
        kept.text.remove(from, before);
        kept.text.truncate(std::max(0, maxDigits));
        kept.caret = from;
    }
    return kept;
}

} // namespace HexColour
