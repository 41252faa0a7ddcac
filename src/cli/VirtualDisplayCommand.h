#pragma once

#include <QStringList>

// `pixlorn-cli virtual-display`: an LED display controller on a pseudo-terminal.
namespace VirtualDisplayCommand {

constexpr const char *Name = "virtual-display";
constexpr const char *Summary = "a virtual LED display on a pseudo-terminal, for testing";

int run(const QStringList &args);

// Whether these arguments (after the subcommand's name) ask for a window, so main() must not
// pick the offscreen platform.
bool wantsWindow(const QStringList &args);

} // namespace VirtualDisplayCommand
