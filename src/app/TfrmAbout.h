#pragma once

#include <QDialog>

class QLabel;

// The "Info ABOUT" window: product name, version and a short description.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *lbVer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
