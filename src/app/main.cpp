// The editor: creates its eight windows in order, shows the main one and runs until it closes.
#include "app/AppWindows.h"
#include "app/EditorArguments.h"
#include "app/MainWindow.h"
#include "app/UiTools.h"

#include <QApplication>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

int answerInText(const EditorArguments &parsed)
{
    if (parsed.action == EditorArguments::Action::Error) {
        std::fprintf(stderr, "%s\n", qPrintable(parsed.error));
        return 2;
    }
    const QString text = parsed.action == EditorArguments::Action::Help
                             ? EditorArguments::helpText()
                             : EditorArguments::versionText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The help and the version need no window system, so they come before the application.
    if (EditorArguments::wantsTextOnly(argumentsOf(argc, argv)))
        return answerInText(EditorArguments::parse(argumentsOf(argc, argv)));
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options (-platform and the like).
    const EditorArguments parsed = EditorArguments::parse(QApplication::arguments().mid(1));
    if (parsed.action != EditorArguments::Action::Run)
        return answerInText(parsed);
    QApplication::setApplicationName(QStringLiteral("Pixlorn"));
    // Windows do not take their parent's font, so every window gets it from here.
    QApplication::setFont(UiTools::programFont());
    int result = 0;
    {
        AppWindows windows;
        windows.mainWindow->show();
        if (!parsed.file.isEmpty())
            windows.openAtStart(parsed.file);
        result = app.exec();
    }
    return result;
}
