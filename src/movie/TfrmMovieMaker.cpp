/*
 * Builds the Movie Maker dialog with its ZelFormSR1 helper and the tmrPlay timer. Whether a movie
 * is playing is simply whether tmrPlay is running, so stopping the timer stops playback.
 */
#include "movie/TfrmMovieMaker.h"

#include "app/TZelFormSR.h"

#include <QTimer>

TfrmMovieMaker::TfrmMovieMaker(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMovieMaker"));
    setWindowTitle(QStringLiteral("Movie Maker"));
    resize(640, 480);
    ZelFormSR1 = new TZelFormSR(this);
    tmrPlay = new QTimer(this);
    tmrPlay->setObjectName(QStringLiteral("tmrPlay"));
}

TfrmMovieMaker::~TfrmMovieMaker()
{
    // This runs before Qt deletes the dialog's children, so ZelFormSR1 still exists here.
    ZelFormSR1->FormDestroy();
}

bool TfrmMovieMaker::isPlaying() const
{
    return tmrPlay->isActive();
}

void TfrmMovieMaker::btnStopClick()
{
    tmrPlay->stop();
}
