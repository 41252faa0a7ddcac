#include "movie/MovieMakerWindow.h"

#include "app/WindowSettings.h"

#include <QTimer>

MovieMakerWindow::MovieMakerWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMovieMaker"));
    setWindowTitle(QStringLiteral("Movie Maker"));
    resize(640, 480);
    windowSettings = new WindowSettings(this);
    tmrPlay = new QTimer(this);
    tmrPlay->setObjectName(QStringLiteral("tmrPlay"));
}

MovieMakerWindow::~MovieMakerWindow()
{
    windowSettings->windowDestroyed();
}

bool MovieMakerWindow::isPlaying() const
{
    return tmrPlay->isActive();
}

void MovieMakerWindow::btnStopClick()
{
    tmrPlay->stop();
}
