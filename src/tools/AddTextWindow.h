#pragma once

#include <QDialog>

class WindowSettings;

// The "Add TEXT" window: renders a line of text into a bitmap for placing on the picture.
class AddTextWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AddTextWindow(QWidget *parent = nullptr);
    ~AddTextWindow() override;

    WindowSettings *windowSettings = nullptr;
};
