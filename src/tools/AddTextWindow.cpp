#include "tools/AddTextWindow.h"

#include "app/WindowSettings.h"

AddTextWindow::AddTextWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddText"));
    setWindowTitle(QStringLiteral("Add TEXT"));
    resize(360, 300);
    windowSettings = new WindowSettings(this);
    windowSettings->restoreOnlyPosition = true;
}

AddTextWindow::~AddTextWindow()
{
    windowSettings->windowDestroyed();
}
