/*
 * Names, titles and sizes the C Source dialog and gives it a TZelFormSR whose FormDestroy runs at
 * destruction.
 */
#include "csource/TfrmCsource.h"

#include "app/TZelFormSR.h"

TfrmCsource::TfrmCsource(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCsource"));
    setWindowTitle(QStringLiteral("C Source"));
    resize(648, 415);
    ZelFormSR1 = new TZelFormSR(this);
}

TfrmCsource::~TfrmCsource()
{
    ZelFormSR1->FormDestroy();
}
