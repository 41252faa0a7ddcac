#pragma once

#include <QColor>
#include <QRgb>
#include <cstdint>

// Colours are kept as 0x00BBGGRR (red in the low byte) in settings and program variables;
// these are the only conversions to and from Qt's colour types.
using ColorRef = std::uint32_t;

namespace Colors {

constexpr QRgb toRgb(ColorRef c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

constexpr ColorRef fromRgb(QRgb rgb)
{
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

inline QColor toQColor(ColorRef c)
{
    return QColor::fromRgb(toRgb(c));
}
inline ColorRef fromQColor(const QColor &c)
{
    return fromRgb(c.rgb());
}

constexpr ColorRef rgb(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}

} // namespace Colors
