#pragma once

#include "display/DisplaySetup.h"

#include <QString>
#include <QStringList>

// `pixlorn-cli setup`: the 13-byte display setup command.
namespace SetupCommand {

constexpr const char *Name = "setup";
constexpr const char *Summary = "the 13-byte LED display setup command, as raw bytes";

int run(const QStringList &args);

// The setup options shared with `send`; the defaults are display 1's default record.
struct SetupOptions {
    DisplayRecord record = DisplaySetup::defaultRecord(1);
    int brightness = DisplaySetup::defaultRecord(1).max_bri;
};

enum class Take { NotMine, Taken, Bad };
// Takes args[i] (and its value, advancing i) when it is a setup option; on Bad, *error is the
// usage sentence.
Take takeOption(const QStringList &args, int &i, SetupOptions &options, QString *error);

// The option lines of the help text.
extern const char *const OptionsHelp;

} // namespace SetupCommand
