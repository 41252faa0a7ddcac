/*
 * Turns the editor's arguments into one action and at most one file, and supplies the texts
 * printed for help and version. parse walks the arguments once in order: "--" ends option
 * handling, help or version answers at once, and an unknown option or a second file gives an
 * error. wantsTextOnly makes a lighter scan of the same arguments so the caller can answer without
 * a window system, and isProject decides by extension which window opens the file.
 */
#include "app/EditorArguments.h"

#include "app/AppVersion.h"

#include <QFileInfo>

namespace {

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("-h") || arg == QLatin1String("--help");
}

bool isVersion(const QString &arg)
{
    return arg == QLatin1String("-v") || arg == QLatin1String("--version");
}

} // namespace

EditorArguments EditorArguments::parse(const QStringList &args)
{
    EditorArguments parsed;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        // Only the first "--" is consumed; after it "--" and "-x" are taken as file names.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A fresh result is returned, so a file seen earlier is dropped: "a.png -h" gives Help
        // with an empty file.
        if (!optionsEnded && (isHelp(arg) || isVersion(arg))) {
            EditorArguments textOnly;
            textOnly.action = isHelp(arg) ? Action::Help : Action::Version;
            return textOnly;
        }
        // A lone "-" is longer than nothing but not than one, so it is kept as a file name.
        if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            parsed.action = Action::Error;
            parsed.error =
                QStringLiteral("pixlorn: unknown option '%1'; see 'pixlorn --help'.").arg(arg);
            return parsed;
        }
        if (!parsed.file.isEmpty()) {
            parsed.action = Action::Error;
            parsed.error = QStringLiteral("pixlorn: one file at a time ('%1' and '%2' given).")
                               .arg(parsed.file, arg);
            return parsed;
        }
        parsed.file = arg;
    }
    return parsed;
}

// Stops at "--", so "-- -h" asks for a file named "-h" and needs a window.
bool EditorArguments::wantsTextOnly(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (isHelp(arg) || isVersion(arg))
            return true;
    }
    return false;
}

QString EditorArguments::helpText()
{
    return QStringLiteral(
        "Usage: pixlorn [FILE]\n"
        "The Pixlorn editor for pictures on RGB LED matrix displays.\n"
        "\n"
        "FILE, when given, is opened at start: a picture (.png, .bmp, .jpg, .ico) in the editor,\n"
        "or a Movie Maker project (.mproj) in the Movie Maker.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "The command line tool pixlorn-cli does the same work without a window.\n");
}

QString EditorArguments::versionText()
{
    return QStringLiteral("pixlorn %1\n").arg(AppVersion::fullVersion());
}

bool EditorArguments::isProject(const QString &file)
{
    // QFileInfo's suffix is the text after the last dot, so "clip.MPROJ" and "a.b.mproj" both
    // count as projects.
    return QFileInfo(file).suffix().compare(QLatin1String("mproj"), Qt::CaseInsensitive) == 0;
}
