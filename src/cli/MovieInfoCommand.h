#pragma once

#include <QStringList>

// `pixlorn-cli movie-info`: the timeline rows of a Movie Maker project, one line each.
namespace MovieInfoCommand {

constexpr const char *Name = "movie-info";
constexpr const char *Summary = "list the timeline rows of a Movie Maker project";

// args: everything after "movie-info". Returns a CliExit status.
int run(const QStringList &args);

} // namespace MovieInfoCommand
