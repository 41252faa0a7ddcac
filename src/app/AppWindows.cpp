#include "app/AppWindows.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "csource/CSourceWindow.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/NewPictureWindow.h"
#include "picture/SourceImageWindow.h"
#include "tools/AddTextWindow.h"

template <typename T, typename... Args> T *AppWindows::create(T *&slot, Args &&...args)
{
    slot = new T(std::forward<Args>(args)...);
    m_order.append(slot);
    return slot;
}

AppWindows::AppWindows()
{
    create(Form1);
    create(frmCsource, Form1->document(), Form1);
    create(frmImgSource, Form1->document(), Form1);
    create(frmNewPicture, Form1);
    create(frmAbout, Form1);
    create(frmSettings, Form1);
    create(frmAddText, Form1);
    create(frmMovieMaker, Form1);

    MainWindow::Windows others;
    others.csource = frmCsource;
    others.sourceImage = frmImgSource;
    others.newPicture = frmNewPicture;
    others.about = frmAbout;
    others.settings = frmSettings;
    others.movieMaker = frmMovieMaker;
    Form1->attachWindows(others);
}

AppWindows::~AppWindows()
{
    // Reverse order: the main window, parent of the others, goes last.
    const auto destroy = [this](auto *&slot) {
        m_order.removeOne(slot);
        delete slot;
        slot = nullptr;
    };
    destroy(frmMovieMaker);
    destroy(frmAddText);
    destroy(frmSettings);
    destroy(frmAbout);
    destroy(frmNewPicture);
    destroy(frmImgSource);
    destroy(frmCsource);
    destroy(Form1);
}
