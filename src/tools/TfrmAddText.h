#pragma once

#include <QDialog>

class TZelFormSR;

// The "Add TEXT" window: renders a line of text into a bitmap for placing on the picture.
class TfrmAddText : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddText(QWidget *parent = nullptr);
    ~TfrmAddText() override;

    TZelFormSR *ZelFormSR1 = nullptr;
};
