#pragma once

#include <QList>

class QWidget;
class TForm1;
class TfrmCsource;
class TfrmImgSource;
class TfrmNewPicture;
class TfrmAbout;
class TfrmSettings;
class TfrmAddText;
class TfrmMovieMaker;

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

    TForm1 *Form1 = nullptr;
    TfrmCsource *frmCsource = nullptr;
    TfrmImgSource *frmImgSource = nullptr;
    TfrmNewPicture *frmNewPicture = nullptr;
    TfrmAbout *frmAbout = nullptr;
    TfrmSettings *frmSettings = nullptr;
    TfrmAddText *frmAddText = nullptr;
    TfrmMovieMaker *frmMovieMaker = nullptr;

    // Every window in the order it was created.
    QList<QWidget *> creationOrder() const { return m_order; }

private:
    template <typename T, typename... Args> T *create(T *&slot, Args &&...args);
    QList<QWidget *> m_order;
};

// Shortcuts for the windows of the running program (nullptr when absent).
namespace Windows {
TForm1 *form1();
TfrmImgSource *imgSource();
TfrmSettings *settings();
TfrmMovieMaker *movieMaker();
} // namespace Windows
