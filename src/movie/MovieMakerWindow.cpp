#include "movie/MovieMakerWindow.h"

#include "app/WindowSettings.h"

#include <QTimer>

MovieMakerWindow::MovieMakerWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMovieMaker"));
    setWindowTitle(QStringLiteral("Movie Maker"));
    resize(640, 480);
    windowSettings = new WindowSettings(this);
    m_playTimer = new QTimer(this);
    m_playTimer->setObjectName(QStringLiteral("tmrPlay"));
}

MovieMakerWindow::~MovieMakerWindow()
{
    windowSettings->windowDestroyed();
}

bool MovieMakerWindow::isPlaying() const
{
    return m_playTimer->isActive();
}

void MovieMakerWindow::stop()
{
    m_playTimer->stop();
}
