#pragma once

#include <QDialog>

class TZelFormSR;

// The "C Source" window: the picture as a PROGMEM C array, to copy, save or read back.
class TfrmCsource : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCsource(QWidget *parent = nullptr);
    ~TfrmCsource() override;

    TZelFormSR *ZelFormSR1 = nullptr;
};
