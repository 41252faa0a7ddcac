#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>
#include <vector>

// One key that runs a command.
struct CommandKey {
    Qt::Key key = Qt::Key_unknown;
    // Shift, Control, Alt and Meta must be exactly these.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // The key of the numeric keypad (true), or of the main keys only (false).
    bool keypad = false;
    // Whatever modifiers are held (modifiers then does not count); tried only after every key
    // with exact modifiers has not matched.
    bool anyModifiers = false;
};

// A command the user can run: the button that shows it (objectName, caption, hint), its keys,
// whether it stops a playing movie first, and what it does. Everything the window shows of a
// command, and every key it takes, comes from here.
struct Command {
    QString id;
    QString objectName; // the tool button's; empty for a key-only command
    QString caption;
    QString hint;
    QList<CommandKey> keys;
    bool stopsPlayback = false;
    bool autoRepeat = false;   // repeats while the button is held
    bool startsHidden = false; // a button kept for later use, not shown yet
    bool startsDisabled = false;
    // What it does; the modifiers held when it was started (a key's, or the keyboard's at a
    // click). Empty for a command whose work is still to come.
    std::function<void(Qt::KeyboardModifiers)> handler;
};

// The table of commands, looked up by id, by button or by key.
class CommandTable
{
public:
    // Stops playback before a command that asks for it; set by the window that plays movies.
    std::function<void()> stopPlayback;

    Command &add(Command command);
    const Command *find(const QString &id) const;
    Command *find(const QString &id);
    // The command a key press runs, or nullptr: the first key with exactly these modifiers,
    // else the first key that takes any.
    const Command *forKey(int key, Qt::KeyboardModifiers modifiers) const;
    // Runs the command (stopping playback first when it asks); false when it has no handler.
    bool run(const Command &command, Qt::KeyboardModifiers modifiers) const;
    bool run(const QString &id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    const std::vector<Command> &commands() const { return m_commands; }

private:
    std::vector<Command> m_commands;
};
