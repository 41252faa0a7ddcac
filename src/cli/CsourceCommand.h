#pragma once

#include <QStringList>

// `pixlorn-cli csource`: the C source that the C source window's "Save as" writes for a picture.
namespace CsourceCommand {

constexpr const char *Name = "csource";
constexpr const char *Summary = "write a picture as C source, as the C source window saves it";

// args: everything after "csource". Returns a CliExit status.
int run(const QStringList &args);

} // namespace CsourceCommand
