#pragma once

#include <QStringList>

// `pixlorn-cli play`: a Movie Maker project played on an LED display, as the Movie Maker plays.
namespace PlayCommand {

constexpr const char *Name = "play";
constexpr const char *Summary = "play a Movie Maker project on an LED display";

int run(const QStringList &args);

} // namespace PlayCommand
