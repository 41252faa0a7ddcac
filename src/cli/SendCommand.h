#pragma once

#include <QStringList>

// `pixlorn-cli send`: the setup command and a picture's frame, over the editor's serial link.
namespace SendCommand {

constexpr const char *Name = "send";
constexpr const char *Summary = "send the setup command and a picture to an LED display";

int run(const QStringList &args);

} // namespace SendCommand
