#pragma once

#include <QList>

class QWidget;
class MainWindow;
class CSourceWindow;
class SourceImageWindow;
class NewPictureWindow;
class AboutWindow;
class SettingsWindow;
class AddTextWindow;
class MovieMakerWindow;

// The program's eight windows, created once in a fixed order (the main window first), told about
// each other here and nowhere else, and destroyed together in reverse order.
class AppWindows
{
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    MainWindow *mainWindow = nullptr;
    CSourceWindow *cSource = nullptr;
    SourceImageWindow *sourceImage = nullptr;
    NewPictureWindow *newPicture = nullptr;
    AboutWindow *about = nullptr;
    SettingsWindow *settings = nullptr;
    AddTextWindow *addText = nullptr;
    MovieMakerWindow *movieMaker = nullptr;

    // Every window in the order it was created.
    QList<QWidget *> creationOrder() const { return m_order; }

private:
    template <typename T, typename... Args> T *create(T *&slot, Args &&...args);
    QList<QWidget *> m_order;
};
