#pragma once

#include "display/DisplayFrame.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// `pixlorn-cli frame`: the display frame of a picture as raw bytes.
namespace FrameCommand {

constexpr const char *Name = "frame";
constexpr const char *Summary = "the LED display frame of a picture, as raw bytes";

int run(const QStringList &args);

// The frame options shared with `send`.
struct FrameOptions {
    DisplayFrame::ColorMode mode = DisplayFrame::ColorMode::True;
    int x = 0;
    int y = 0;
};

enum class Take { NotMine, Taken, Bad };
// Takes args[i] (and its value, advancing i) when it is --mode, --x or --y; on Bad, *error is
// the usage sentence.
Take takeOption(const QStringList &args, int &i, FrameOptions &options, QString *error);

// Loads path as the editor opens pictures; on failure *error is one sentence. A damaged file
// that still gave a picture is warned about in command's name.
bool loadPicture(const char *command, const QString &path, QImage *picture, QString *error);

} // namespace FrameCommand
