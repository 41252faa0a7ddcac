#pragma once

#include <QStringList>

// `pixlorn-cli movie-csource`: a Movie Maker project's enabled frames as C source for a
// microcontroller that plays the animation by itself.
namespace MovieCsourceCommand {

constexpr const char *Name = "movie-csource";
constexpr const char *Summary = "write a Movie Maker project's frames as C source";

// args: everything after "movie-csource". Returns a CliExit status.
int run(const QStringList &args);

} // namespace MovieCsourceCommand
