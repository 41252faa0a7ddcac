// The editor: creates its eight windows in order, shows the main one and runs until it closes.
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/UiTools.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixlorn"));
    // Windows do not take their parent's font, so every window gets it from here.
    QApplication::setFont(UiTools::programFont());
    int result = 0;
    {
        AppWindows windows;
        windows.mainWindow->show();
        result = app.exec();
    }
    return result;
}
