// The editor: creates its eight windows in order, shows the main one and runs until it closes.
#include "app/AppWindows.h"
#include "app/TForm1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixlorn"));
    int result = 0;
    {
        AppWindows windows;
        windows.Form1->show();
        result = app.exec();
    }
    return result;
}
