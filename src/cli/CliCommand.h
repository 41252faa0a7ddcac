#pragma once

#include <QStringList>
#include <functional>

// One subcommand of pixlorn-cli: its name, a one-line summary for the overview and its entry.
struct CliCommand {
    const char *name;
    const char *summary;
    // Receives the arguments after the subcommand's name; returns the exit status
    // (0 success, 1 the work failed, 2 wrong usage).
    std::function<int(const QStringList &args)> run;
};

// Exit statuses shared by every subcommand.
namespace CliExit {
constexpr int Ok = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;
} // namespace CliExit

// The table of subcommands; each subcommand's file adds its entry in CliCommands.cpp.
const QList<CliCommand> &cliCommands();
