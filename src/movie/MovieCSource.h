#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An animation as C source for a microcontroller that plays it by itself: one PROGMEM array per
// frame holding the display frame bytes as the editor sends them, a table of the frames, their
// lengths and their pauses, and the frame count. The text compiles with avr-gcc as it stands.
namespace MovieCSource {

struct Frame {
    QByteArray bytes;
    int pauseMs = 100;
};

// name is made a valid C identifier (an empty one gives "movie"); lines end with CR LF.
QByteArray generate(const QList<Frame> &frames, const QString &name);

} // namespace MovieCSource
