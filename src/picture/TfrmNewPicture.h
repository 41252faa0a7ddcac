#pragma once

#include <QDialog>

class TZelFormSR;

// The "New picture" window: size presets and a custom size for a blank picture.
class TfrmNewPicture : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewPicture(QWidget *parent = nullptr);
    ~TfrmNewPicture() override;

    TZelFormSR *ZelFormSR1 = nullptr;
};
