/*
 * Sets the dialog's name, title and size, creates a TZelFormSR for it and calls its FormDestroy on
 * destruction.
 */
#include "picture/TfrmNewPicture.h"

#include "app/TZelFormSR.h"

TfrmNewPicture::TfrmNewPicture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewPicture"));
    setWindowTitle(QStringLiteral("New picture"));
    resize(377, 129);
    ZelFormSR1 = new TZelFormSR(this);
}

TfrmNewPicture::~TfrmNewPicture()
{
    ZelFormSR1->FormDestroy();
}
