#pragma once

#include "movie/MovieProject.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// Animated GIF files in and out of the Movie Maker: Qt's GIF reader takes frames in (composited
// as a viewer shows them), giflib writes them out.
namespace GifAnimation {

// More frames than this are refused before any is decoded.
constexpr int MaxFrames = 1000;
// A GIF whose screen is larger than a picture the editor opens is refused before decoding.
constexpr int MaxWidth = 1280;
constexpr int MaxHeight = 1024;
// The pause of a frame whose GIF delay is 0 or missing.
constexpr int DefaultDelayMs = 100;

struct Frame {
    QImage picture; // Format_RGB32; transparent pixels of the GIF are black
    int delayMs = DefaultDelayMs;
};

struct ReadResult {
    QList<Frame> frames;
    // Empty when every frame was read; else one sentence naming the file and the problem, and
    // frames is empty.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Every frame of the GIF at path as a viewer shows it, each with its delay kept to
// MovieProject::MinPauseMs..MaxPauseMs (0 or missing gives DefaultDelayMs). Refused: a file that
// is no GIF or is damaged, no frames, more than MaxFrames frames, a screen larger than
// MaxWidth x MaxHeight, or frames the Movie Maker does not take (MovieProject::acceptsPictureSize).
ReadResult read(const QString &path);

// pauseMs in hundredths of a second as a GIF delay holds it, rounded to the nearest.
int delayHundredths(int pauseMs);

// The GIF bytes of frames: each picture at (0, 0) with its own colour table, its pause
// (MoviePlayer::keptPause, rounded to the nearest 10 ms) as its delay; loop adds the NETSCAPE2.0
// extension that repeats forever, without it the GIF plays once. A picture of at most 256
// colours keeps them exactly; one of more is reduced as the 8-bit colour mode reduces it
// (ColorReduction::Palette256). Alpha is ignored. Empty on failure, with error set.
QByteArray encode(const QList<Frame> &frames, bool loop, QString *error);

// Writes the enabled rows, in order, as an animated GIF at path (replaced only once complete):
// each row's picture file with its pause. Empty on success; else one sentence, and path stays as
// it was (no enabled rows, a picture that cannot be read, the file cannot be written).
QString writeRows(const QString &path, const QList<MovieRow> &rows, bool loop);

struct ImportResult {
    QList<MovieRow> rows;
    QString error; // one sentence; then no rows and no files written

    bool ok() const { return error.isEmpty(); }
};

// Reads the GIF at gifPath and writes each frame into folder as a PNG named after the GIF and
// the frame number ("name_001.png"; an existing file is never replaced: "name_001_2.png" then).
// Each frame becomes an enabled row naming its file, with displayFrame(picture) as its frame and
// the GIF delay as its pause.
ImportResult importRows(const QString &gifPath, const QString &folder,
                        const std::function<QByteArray(const QImage &)> &displayFrame);

// "name_001.png" for frame number (1-based) of the GIF named name, or "name_001_2.png",
// "name_001_3.png", ... when folder already holds that name.
QString freeFrameFileName(const QString &folder, const QString &name, int number);

} // namespace GifAnimation
