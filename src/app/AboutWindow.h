#pragma once

#include <QDialog>

class QLabel;

// The "Info ABOUT" window: product name, version and a short description.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_versionLabel = nullptr;
};
