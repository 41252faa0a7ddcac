#include "CliCommand.h"
#include "ReadCCommand.h"

const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> commands = {
        {ReadCCommand::Name, ReadCCommand::Summary, ReadCCommand::run},
    };
    return commands;
}
