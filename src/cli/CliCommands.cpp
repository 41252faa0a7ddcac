/*
 * Builds the one table of subcommands, pairing each command's name and summary constants with its
 * run entry; the list is built on the first call and every later call returns the same list by
 * reference.
 */
#include "CliCommand.h"
#include "CsourceCommand.h"
#include "EditCommand.h"
#include "FrameCommand.h"
#include "GifExportCommand.h"
#include "GifImportCommand.h"
#include "MovieCsourceCommand.h"
#include "MovieInfoCommand.h"
#include "PlayCommand.h"
#include "ReadCCommand.h"
#include "ReduceCommand.h"
#include "SendCommand.h"
#include "SetupCommand.h"
#include "VirtualDisplayCommand.h"

const QList<CliCommand> &cliCommands()
{
    // C++ initialises this static once, even when first calls arrive together; the thirteen
    // entries keep this order, so whoever walks the table meets the subcommands in it.
    static const QList<CliCommand> commands = {
        {ReduceCommand::Name, ReduceCommand::Summary, ReduceCommand::run},
        {CsourceCommand::Name, CsourceCommand::Summary, CsourceCommand::run},
        {ReadCCommand::Name, ReadCCommand::Summary, ReadCCommand::run},
        {FrameCommand::Name, FrameCommand::Summary, FrameCommand::run},
        {SetupCommand::Name, SetupCommand::Summary, SetupCommand::run},
        {SendCommand::Name, SendCommand::Summary, SendCommand::run},
        {EditCommand::Name, EditCommand::Summary, EditCommand::run},
        {VirtualDisplayCommand::Name, VirtualDisplayCommand::Summary, VirtualDisplayCommand::run},
        {MovieInfoCommand::Name, MovieInfoCommand::Summary, MovieInfoCommand::run},
        {MovieCsourceCommand::Name, MovieCsourceCommand::Summary, MovieCsourceCommand::run},
        {PlayCommand::Name, PlayCommand::Summary, PlayCommand::run},
        {GifImportCommand::Name, GifImportCommand::Summary, GifImportCommand::run},
        {GifExportCommand::Name, GifExportCommand::Summary, GifExportCommand::run},
    };
    return commands;
}
