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

// The program's eight windows, created once in a fixed order (the main window first) and
// destroyed together in reverse order. Later windows do not exist while an earlier one is
// being created; whoever needs one checks for it.
class AppWindows
{
public:
    AppWindows();
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    // The windows of the running program; nullptr before creation and after destruction.
    static AppWindows *instance();

    MainWindow *Form1 = nullptr;
    CSourceWindow *frmCsource = nullptr;
    SourceImageWindow *frmImgSource = nullptr;
    NewPictureWindow *frmNewPicture = nullptr;
    AboutWindow *frmAbout = nullptr;
    SettingsWindow *frmSettings = nullptr;
    AddTextWindow *frmAddText = nullptr;
    MovieMakerWindow *frmMovieMaker = nullptr;

    // Every window in the order it was created.
    QList<QWidget *> creationOrder() const { return m_order; }

private:
    template <typename T, typename... Args> T *create(T *&slot, Args &&...args);
    QList<QWidget *> m_order;
};

// Shortcuts for the windows of the running program (nullptr when absent).
namespace Windows {
MainWindow *form1();
SourceImageWindow *imgSource();
SettingsWindow *settings();
MovieMakerWindow *movieMaker();
} // namespace Windows
