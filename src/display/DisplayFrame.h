#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Builds the picture frames the LED display controller takes (UartData) and decides whether one
// may go out; the main window, the Movie Maker and pixlorn-cli all build frames here.
namespace DisplayFrame {

// The colour-mode radio buttons of the " Physical display " group.
enum class ColorMode {
    True,       // "True": 3 bytes per pixel
    Palette256, // "8-bit": palette frame of a copy reduced with reduce mode 1
    Gray,       // "Gray": palette frame of a copy reduced with mode 2
    Mono,       // "Mono": palette frame of the picture's own colours, no reduction
};

constexpr int HeaderSize = 12;
// Guards of the send path.
constexpr int MaxSourceWidth = 256;
constexpr int MaxSourceHeight = 256;
constexpr int MaxFrameBytes = 8192;

// PrepareUartDataFromBmp: the frame for picture at (x, y) in mode. picture is never changed (the
// reduction of "8-bit" and "Gray" works on a copy). Pixels are read as 8-bit red, green and blue;
// alpha is ignored. x, y and the 16-bit fields are sent modulo 65536. A null picture gives an
// empty frame.
QByteArray build(const QImage &picture, ColorMode mode, int x, int y);

// The true-colour frame: header with palette size 0, then red, green, blue per pixel, row-major.
QByteArray buildTrueColor(const QImage &picture, int x, int y);

// The palette frame of picture as it is (no reduction): its distinct colours in order of first
// appearance, then one index byte per pixel (the low 8 bits of the colour's position).
QByteArray buildPalette(const QImage &picture, int x, int y);

// The guard of the send path that refuses a frame, the first that fails in this order.
enum class Guard {
    None,           // all three hold: send
    NotConnected,   // the link is not wanted up
    SourceTooLarge, // the source image is wider or higher than 256 pixels
    FrameTooLong,   // the frame is longer than 8192 bytes
};

Guard refusingGuard(bool connected, QSize sourceSize, qsizetype frameBytes);

// Whether SendPictureToDisplay builds a frame at all: connected and a source of at most 256 x 256.
bool sourceFits(QSize sourceSize);

// Why the guard refuses, as a clause ("the picture is 300 x 20 pixels; ..."); empty for
// Guard::None.
QString guardReason(Guard guard, QSize sourceSize, qsizetype frameBytes);

// One sentence naming the guard, for pixlorn-cli; empty for Guard::None.
QString guardSentence(Guard guard, QSize sourceSize, qsizetype frameBytes);

// "true", "8bit", "gray", "mono" as pixlorn-cli spells the modes; false for any other name.
bool modeFromName(const QString &name, ColorMode *mode);

} // namespace DisplayFrame
