#pragma once

#include <QStringList>

// `pixlorn-cli read-c`: the C source window's "Reverse draw picture" on a file, saved as a picture.
namespace ReadCCommand {

constexpr const char *Name = "read-c";
constexpr const char *Summary = "draw the picture that a C array text declares into a picture file";

// args: everything after "read-c". Returns a CliExit status.
int run(const QStringList &args);

} // namespace ReadCCommand
