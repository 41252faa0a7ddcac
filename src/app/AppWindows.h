#pragma once

#include <QList>
#include <QString>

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

    // Opens a file named on the command line once the editor is ready: a picture in the editor,
    // a Movie Maker project in the shown Movie Maker. A file that cannot be opened is said as
    // the open dialogs would say it.
    void openAtStart(const QString &file);

    // Every window in the order it was created.
    QList<QWidget *> creationOrder() const { return m_order; }

private:
    template <typename T, typename... Args> T *create(T *&slot, Args &&...args);
    QList<QWidget *> m_order;
};
