#pragma once

#include <QStringList>

// `pixlorn-cli gif-import`: the frames of an animated GIF as a Movie Maker project.
namespace GifImportCommand {

constexpr const char *Name = "gif-import";
constexpr const char *Summary = "turn an animated GIF into a Movie Maker project";

// args: everything after "gif-import". Returns a CliExit status.
int run(const QStringList &args);

} // namespace GifImportCommand
