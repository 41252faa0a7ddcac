#include "app/AppWindows.h"

#include "app/TForm1.h"
#include "app/TfrmAbout.h"
#include "csource/TfrmCsource.h"
#include "display/TfrmSettings.h"
#include "movie/TfrmMovieMaker.h"
#include "picture/TfrmImgSource.h"
#include "picture/TfrmNewPicture.h"
#include "tools/TfrmAddText.h"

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
TForm1 *form1()
{
    return g_instance ? g_instance->Form1 : nullptr;
}
TfrmImgSource *imgSource()
{
    return g_instance ? g_instance->frmImgSource : nullptr;
}
TfrmSettings *settings()
{
    return g_instance ? g_instance->frmSettings : nullptr;
}
TfrmMovieMaker *movieMaker()
{
    return g_instance ? g_instance->frmMovieMaker : nullptr;
}
} // namespace Windows
