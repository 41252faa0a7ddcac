/*
 * Builds the "Add TEXT" dialog with a TZelFormSR helper that restores only its position; the
 * destructor calls that helper's FormDestroy.
 */
#include "tools/TfrmAddText.h"

#include "app/TZelFormSR.h"

TfrmAddText::TfrmAddText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddText"));
    setWindowTitle(QStringLiteral("Add TEXT"));
    resize(360, 300);
    ZelFormSR1 = new TZelFormSR(this);
    ZelFormSR1->RestoreOnlyPosition = true;
}

TfrmAddText::~TfrmAddText()
{
    ZelFormSR1->FormDestroy();
}
