#pragma once

#include <QString>
#include <QStringList>

// What the editor's command line asks for: a file to open at start (a picture, or a Movie Maker
// project), or only the help or the version, which are answered without a window.
struct EditorArguments {
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    // The file to open once the editor is ready; empty for none.
    QString file;
    // For Action::Error: one sentence for standard error.
    QString error;

    // args: the arguments after the program name.
    static EditorArguments parse(const QStringList &args);
    // Whether the help or the version is asked for, so the answer needs no window system.
    static bool wantsTextOnly(const QStringList &args);
    static QString helpText();
    static QString versionText();
    // A Movie Maker project rather than a picture, by the file's extension.
    static bool isProject(const QString &file);
};
