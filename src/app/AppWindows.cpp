#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/AboutWindow.h"
#include "csource/CSourceWindow.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/SourceImageWindow.h"
#include "picture/NewPictureWindow.h"
#include "tools/AddTextWindow.h"

namespace {
AppWindows *g_instance = nullptr;
}

template <typename T, typename... Args> T *AppWindows::create(T *&slot, Args &&...args)
{
    slot = new T(std::forward<Args>(args)...);
    m_order.append(slot);
    return slot;
}

AppWindows::AppWindows()
{
    g_instance = this;
    create(Form1);
    create(frmCsource, Form1);
    create(frmImgSource, Form1);
    create(frmNewPicture, Form1);
    create(frmAbout, Form1);
    create(frmSettings, Form1);
    create(frmAddText, Form1);
    create(frmMovieMaker, Form1);
}

AppWindows::~AppWindows()
{
    // Reverse order: the main window, parent of the others, goes last.
    while (!m_order.isEmpty()) {
        QWidget *w = m_order.takeLast();
        if (w == frmMovieMaker)
            frmMovieMaker = nullptr;
        else if (w == frmAddText)
            frmAddText = nullptr;
        else if (w == frmSettings)
            frmSettings = nullptr;
        else if (w == frmAbout)
            frmAbout = nullptr;
        else if (w == frmNewPicture)
            frmNewPicture = nullptr;
        else if (w == frmImgSource)
            frmImgSource = nullptr;
        else if (w == frmCsource)
            frmCsource = nullptr;
        else if (w == Form1)
            Form1 = nullptr;
        delete w;
    }
    if (g_instance == this)
        g_instance = nullptr;
}

AppWindows *AppWindows::instance()
{
    return g_instance;
}

namespace Windows {
MainWindow *form1()
{
    return g_instance ? g_instance->Form1 : nullptr;
}
SourceImageWindow *imgSource()
{
    return g_instance ? g_instance->frmImgSource : nullptr;
}
SettingsWindow *settings()
{
    return g_instance ? g_instance->frmSettings : nullptr;
}
MovieMakerWindow *movieMaker()
{
    return g_instance ? g_instance->frmMovieMaker : nullptr;
}
} // namespace Windows
