#pragma once

#include <QStringList>

// `pixlorn-cli edit`: the editor's whole-picture edits applied in order, the result written.
namespace EditCommand {

constexpr const char *Name = "edit";
constexpr const char *Summary = "apply the editor's edits to a picture and write the result";

// args: everything after "edit". Returns a CliExit status.
int run(const QStringList &args);

} // namespace EditCommand
