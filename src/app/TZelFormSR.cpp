// Placeholder until the unit is written.
#include "app/TZelFormSR.h"
#include <QWidget>
TZelFormSR::TZelFormSR(QWidget *m) : QObject(m), FMasterForm(m) {}
TZelFormSR::~TZelFormSR() {}
bool TZelFormSR::eventFilter(QObject *w, QEvent *e) { return QObject::eventFilter(w, e); }
