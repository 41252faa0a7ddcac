/*
 * Creates the program's windows, records them in creation order and hands the main window pointers
 * to the others. Then gives every control of each window its accessible name. openAtStart holds
 * back a file named on the command line until the main window reports that it is ready. The
 * destructor deletes each window explicitly and clears its pointer.
 */
#include "app/AppWindows.h"

#include "app/AboutWindow.h"
#include "app/Accessibility.h"
#include "app/EditorArguments.h"
#include "app/MainWindow.h"
#include "csource/CSourceWindow.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/NewPictureWindow.h"
#include "picture/PictureFileCommands.h"
#include "picture/SourceImageWindow.h"
#include "tools/AddTextWindow.h"

// Stores the new window both in its public member and in m_order, so creationOrder() and the
// accessibility pass see the windows in the order they are made here.
template <typename T, typename... Args> T *AppWindows::create(T *&slot, Args &&...args)
{
    slot = new T(std::forward<Args>(args)...);
    m_order.append(slot);
    return slot;
}

AppWindows::AppWindows()
{
    create(mainWindow);
    // cSource and sourceImage take the main window's document, so the main window has to be
    // created before them.
    create(cSource, mainWindow->document(), mainWindow);
    create(sourceImage, mainWindow->document(), mainWindow);
    create(newPicture, mainWindow);
    create(about, mainWindow);
    create(settings, mainWindow);
    create(addText, mainWindow);
    create(movieMaker, mainWindow);

    MainWindow::Windows others;
    others.csource = cSource;
    others.sourceImage = sourceImage;
    others.newPicture = newPicture;
    others.about = about;
    others.settings = settings;
    others.movieMaker = movieMaker;
    others.addText = addText;
    // attachWindows is called only after every window exists, because it receives all seven
    // pointers at once.
    mainWindow->attachWindows(others);
    // Every control gets the name and description a screen reader speaks.
    for (QWidget *window : std::as_const(m_order))
        Accessibility::describeWindow(window);
}

void AppWindows::openAtStart(const QString &file)
{
    const auto open = [this, file] {
        if (!EditorArguments::isProject(file)) {
            mainWindow->files().openFile(file);
            return;
        }
        // As the key M shows it: with the editor as its host, without the display's logo.
        mainWindow->commands().run(QStringLiteral("movieMakerKey"));
        movieMaker->openProjectFile(file);
    };
    // When startup has already finished, the file opens at once. Otherwise the lambda runs on the
    // first ready signal and the single-shot connection then removes itself. The lambda holds its
    // own copy of file, so the caller's string need not outlive this call.
    if (mainWindow->startupComplete())
        open();
    else
        QObject::connect(mainWindow, &MainWindow::ready, mainWindow, open,
                         Qt::SingleShotConnection);
}

AppWindows::~AppWindows()
{
    // Reverse order: the main window, parent of the others, goes last.
    const auto destroy = [this](auto *&slot) {
        // Removing the window from m_order first keeps creationOrder() from returning a deleted
        // window while the later ones are destroyed.
        m_order.removeOne(slot);
        delete slot;
        slot = nullptr;
    };
    destroy(movieMaker);
    destroy(addText);
    destroy(settings);
    destroy(about);
    destroy(newPicture);
    destroy(sourceImage);
    destroy(cSource);
    destroy(mainWindow);
}
