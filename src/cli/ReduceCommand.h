#pragma once

#include <QStringList>

// `pixlorn-cli reduce`: the 8-bit palette or gray reduction of a picture, written as a picture.
namespace ReduceCommand {

constexpr const char *Name = "reduce";
constexpr const char *Summary = "reduce a picture to the 8-bit palette or to grays";

// args: everything after "reduce". Returns a CliExit status.
int run(const QStringList &args);

} // namespace ReduceCommand
