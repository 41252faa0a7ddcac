/*
 * Keeps commands in a vector in the order they were added. Each lookup scans the vector from the
 * start, so when ids or keys repeat, the earliest command wins.
 */
#include "app/CommandTable.h"

Command &CommandTable::add(Command command)
{
    m_commands.push_back(std::move(command));
    // The reference points into the vector, so a later add may move the element; keep it only
    // until the next add.
    return m_commands.back();
}

const Command *CommandTable::find(const QString &id) const
{
    for (const Command &c : m_commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

Command *CommandTable::find(const QString &id)
{
    for (Command &c : m_commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

const Command *CommandTable::forKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Only Shift, Control, Alt and Meta count toward an exact match; the keypad flag is compared
    // on its own.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Two passes over the table. Example: Ctrl+M is pressed, one command takes plain M and another
    // takes M with any modifiers. The first pass finds no exact match, so the second pass returns
    // the any-modifier command.
    for (const bool any : {false, true}) {
        for (const Command &c : m_commands) {
            for (const CommandKey &k : c.keys) {
                if (k.key == key && k.keypad == keypad && k.anyModifiers == any &&
                    (any || k.modifiers == held))
                    return &c;
            }
        }
    }
    return nullptr;
}

bool CommandTable::run(const Command &command, Qt::KeyboardModifiers modifiers) const
{
    // A command without a handler neither runs nor stops playback.
    if (!command.handler)
        return false;
    if (command.stopsPlayback && stopPlayback)
        stopPlayback();
    command.handler(modifiers);
    return true;
}

bool CommandTable::run(const QString &id, Qt::KeyboardModifiers modifiers) const
{
    const Command *c = find(id);
    return c && run(*c, modifiers);
}
