#pragma once

#include <QStringList>

// `pixlorn-cli gif-export`: a Movie Maker project's enabled frames as an animated GIF.
namespace GifExportCommand {

constexpr const char *Name = "gif-export";
constexpr const char *Summary = "write a Movie Maker project as an animated GIF";

// args: everything after "gif-export". Returns a CliExit status.
int run(const QStringList &args);

} // namespace GifExportCommand
