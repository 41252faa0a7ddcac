/*
 * Builds the editor's main window and routes work between the picture document, the tool
 * dispatcher, the file commands, the display panel, the magnified view and the other windows. The
 * constructor makes these units and the layout; attachWindows then hands over the other windows
 * and queues two start-up steps, onSourceWindowReady and then onSettingsWindowReady, which sets
 * m_startupComplete and emits ready. Most changes end in refreshView, which renders the document
 * picture, rewrites the caption and size text and, when displayWanted() holds, sends the picture
 * to the serial display. An application-wide event filter passes this window's key events to
 * handleKey and turns its wheel events into zoom steps.
 */
#include "app/MainWindow.h"

#include "app/AboutWindow.h"
#include "app/AssetStore.h"
#include "app/CommandButtons.h"
#include "app/CursorFile.h"
#include "app/DialogProvider.h"
#include "app/ScreenFit.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "app/StatusPanels.h"
#include "app/TopPanel.h"
#include "app/UiTools.h"
#include "app/UpdateCheck.h"
#include "app/UserFolders.h"
#include "app/WindowSettings.h"
#include "csource/CSourceWindow.h"
#include "csource/ColorReduction.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/ImageControl.h"
#include "picture/NewPictureWindow.h"
#include "picture/PictureView.h"
#include "picture/SourceImageWindow.h"
#include "tools/ColourControls.h"
#include "tools/ToolDispatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Mouse wheel steps arrive in eighths of a degree; one notch is 120.
constexpr int WheelNotch = 120;

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pixlorn"));
    setFont(UiTools::programFont());
    resize(584, 975);
    // 596 x 560 with the frame: the client area may not get narrower than its design width.
    setMinimumSize(584, 521);
    setFocusPolicy(Qt::StrongFocus);

    m_windowSettings = new WindowSettings(this);
    // The start picture is marked unmodified, so closing without edits needs no confirmation.
    m_document.setPicture(PictureDocument::startPicture());
    m_document.markUnmodified();

    // The dispatcher and the file commands must exist before buildLayout, which hands m_tools to
    // the view and puts m_files' recent menu on the open button.
    m_tools = new ToolDispatcher(m_document, this);
    m_files = new PictureFileCommands(m_document, *this, this);
    // The commands come first because buildToolBar makes its buttons from the entries in
    // m_commands.
    buildCommands();
    buildLayout();
    wireTools();

    // Started by restoreTool(true); when it fires, the pen comes back through restoreTool(false).
    m_toolRestore = UiTools::makeTimer(this, "Timer1", 200, true);
    connect(m_toolRestore, &QTimer::timeout, this, [this] { restoreTool(false); });
    // Runs every 500 ms once started, and the document's changed signal also calls
    // updateUndoRedoButtons.
    m_undoRedoState = UiTools::makeTimer(this, "TimerUndoRedo", 500, false);
    connect(m_undoRedoState, &QTimer::timeout, this, &MainWindow::updateUndoRedoButtons);

    // The window sees every key and wheel turn before its controls do.
    qApp->installEventFilter(this);

    m_updateCheck = new UpdateCheck(this);
    // Queued, so the result is handled from the event loop rather than inside the emitting call.
    connect(m_updateCheck, &UpdateCheck::finished, this, &MainWindow::onUpdateResult,
            Qt::QueuedConnection);
    m_userDataDir = UserFolders::userDataDir();
    m_files->loadRecentList(m_userDataDir);
    // An image already on the clipboard when the program starts is cleared, so this run starts
    // with nothing of its own to paste.
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(); data && data->hasImage())
        QGuiApplication::clipboard()->clear();
    m_assetFolder = AssetStore::assetFolder();
    // With an empty asset folder nothing is written and applyToolCursor falls back to the cross
    // cursor; a non-empty list of failures only logs a warning.
    if (!m_assetFolder.isEmpty() && !AssetStore::writeAssets(m_assetFolder).isEmpty())
        qWarning("Some built-in cursors could not be written to %s", qPrintable(m_assetFolder));
    m_display->setPresetFolder(m_assetFolder);
    // The pen is the first tool, and its cursor is set right away.
    m_tools->setCurrent(t_pen);
    applyToolCursor();
    setWindowTitle(QStringLiteral("Pixlorn  ") + UiTools::appVersionText());
    m_undoRedoState->start();
    const SettingsStore store;
    // Grid and cross default to off when no stored value exists.
    m_view->setGridShown(store.readBool(SettingsKeys::Grid, false));
    m_view->setCrossShown(store.readBool(SettingsKeys::Cross, false));
    m_colours->loadColours(store);
    m_updateCheck->start();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The window settings are told first, while the window still exists.
    m_windowSettings->windowDestroyed();
    for (QTimer *timer : {m_toolRestore, m_undoRedoState})
        timer->stop();
    // The panels call back into this window and the others: they go before QWidget's clean-up.
    m_windows = Windows();
    // Signals from these units can no longer reach this half-destroyed window.
    for (QObject *unit : std::initializer_list<QObject *>{m_display, m_view, m_colours, m_files})
        disconnect(unit, nullptr, this, nullptr);
    // The central widget and the panels in it are deleted here, before QMainWindow's own
    // destructor runs.
    delete takeCentralWidget();
}

void MainWindow::buildLayout()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto *top = new TopPanel(central);
    m_topPanel = top;
    top->setObjectName(QStringLiteral("Panel1"));
    top->setAutoFillBackground(true);
    top->setStyleSheet(QStringLiteral("#Panel1 { background: white; }"));
    // The top panel keeps a fixed height; the view area, added with stretch 1, takes the rest of
    // the window's height.
    top->setFixedHeight(214);

    // The display panel lives inside the top panel, which it also gets as its sliding panel.
    m_display = new DisplayPanel(*this, top);
    m_display->setSlidingPanel(top);
    m_view = new PictureView(top, central);
    m_view->setDispatcher(m_tools);
    top->toolBar = buildToolBar(top);
    top->displayGroup = m_display;
    top->bottomStrip = m_view->strip();
    // Raised so the view's strip stays above its sibling widgets in the top panel.
    m_view->strip()->raise();
    v->addWidget(top);
    v->addWidget(m_view->area(), 1);
    setCentralWidget(central);
    m_status = new StatusPanels(statusBar());

    connect(m_view, &PictureView::optionsChanged, this, &MainWindow::refreshView);
    connect(m_view, &PictureView::magnificationCapped, this, &MainWindow::showStatusMessage);
    connect(m_view, &PictureView::pointerEntered, this, &MainWindow::pictureAreaEntered);
    connect(m_display, &DisplayPanel::redrawWanted, this, &MainWindow::refreshView);
    connect(m_display, &DisplayPanel::presetChosen, this, &MainWindow::applyPreset);
    // Only the 256-colour palette and grey modes have a preview; any other mode leaves the view as
    // it is.
    connect(m_display, &DisplayPanel::previewWanted, this, [this](DisplayFrame::ColorMode mode) {
        if (mode == DisplayFrame::ColorMode::Palette256)
            previewColorMode(ColorReduction::Palette256);
        else if (mode == DisplayFrame::ColorMode::Gray)
            previewColorMode(ColorReduction::Grayscale);
    });
    connect(m_display, &DisplayPanel::statusMessage, this, &MainWindow::showStatusMessage);
    // The lambda drops the signal's arguments, so updateUndoRedoButtons runs on every document
    // change.
    connect(&m_document, &PictureDocument::changed, this, [this] { updateUndoRedoButtons(); });
}

QFrame *MainWindow::buildToolBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("Panel3"));
    bar->setFixedHeight(112);
    bar->setStyleSheet(QStringLiteral("#Panel3 { background: #FAFAFA; }"));
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(1);

    // Row 1: pictures in and out, history, the other windows.
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(1);
    // The buttons are made from the named commands in m_commands, in the order given.
    CommandButtons::addRow(row1, bar, m_commands,
                           {"open", "newPicture", "saveSource", "saveScaled", "fillBack", "undo",
                            "redo", "cSource", "settings", "sourceWindow", "movieMaker", "about"});
    row1->addStretch(1);
    row1->addWidget(m_display->connectedIndicator());
    row1->addWidget(m_display->disconnectedIndicator());
    row1->addSpacing(6);
    auto *logo = new QLabel(QStringLiteral("<b style='color:#E0301F'>Pix</b><b>lorn</b>"), bar);
    logo->setObjectName(QStringLiteral("imgLogo"));
    row1->addWidget(logo);
    rows->addLayout(row1);
    // The button is found by object name, so it must match the name CommandButtons gives the
    // "open" command; it becomes a split button whose arrow shows the recent files menu.
    auto *open = bar->findChild<QToolButton *>(QStringLiteral("btnOpenFile"));
    open->setMenu(m_files->recentMenu());
    open->setPopupMode(QToolButton::MenuButtonPopup);

    // Row 2: canvas tools and whole-picture transforms.
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(1);
    CommandButtons::addRow(row2, bar, m_commands,
                           {"pen", "line", "bucket", "select", "gradient", "text"});
    row2->addSpacing(8);
    CommandButtons::addRow(row2, bar, m_commands,
                           {"rotateRight", "rotateLeft", "flip", "invert", "darker", "brighter",
                            "doubleSize", "halveSize", "rotateLeftSpare"});
    row2->addStretch(1);
    rows->addLayout(row2);
    auto *line = bar->findChild<QToolButton *>(QStringLiteral("btnDrawLine"));
    // The line width menu is left empty here; the line button becomes a split button that shows
    // it.
    auto *lineSize = new QMenu(line);
    lineSize->setObjectName(QStringLiteral("ppLineSize"));
    line->setMenu(lineSize);
    line->setPopupMode(QToolButton::MenuButtonPopup);

    // Row 3: colours, transparency, roll.
    m_colours = new ColourControls(m_commands, bar);
    rows->addWidget(m_colours);
    return bar;
}

void MainWindow::attachWindows(const Windows &windows)
{
    // The windows are copied before wiring so every slot below reads them from m_windows.
    m_windows = windows;
    wireWindows();
    // The source image and Settings windows finish the start once the event loop runs.
    QMetaObject::invokeMethod(this, &MainWindow::onSourceWindowReady, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &MainWindow::onSettingsWindowReady, Qt::QueuedConnection);
}

void MainWindow::wireWindows()
{
    // Each window is optional; a null pointer just leaves its connections out.
    if (SourceImageWindow *source = m_windows.sourceImage) {
        // When the pointer leaves the source image window, focus returns here unless a movie
        // plays.
        connect(source, &SourceImageWindow::pointerLeft, this, [this] {
            if (!playing()) {
                activateWindow();
                setFocus();
            }
        });
    }
    if (CSourceWindow *csource = m_windows.csource) {
        connect(csource, &CSourceWindow::redrawWanted, this, &MainWindow::refreshView);
        connect(csource, &CSourceWindow::previewWanted, this, &MainWindow::previewColorMode);
        connect(csource, &CSourceWindow::statusMessage, this, &MainWindow::showStatusMessage);
    }
    if (SettingsWindow *settings = m_windows.settings) {
        // Saving stores the display rows and then reconnects the link with the port and baud text
        // now in the Settings window.
        connect(settings, &SettingsWindow::saveClicked, this, [this, settings] {
            m_display->saveRecords(settings->displayRows());
            m_display->connectLink(settings->portText(), settings->baudText());
        });
        connect(settings, &SettingsWindow::crossStyleChanged, this, [this] {
            applyCrossStyle();
            refreshView();
        });
        // The cross style is applied once now, and again on each later change.
        applyCrossStyle();
    }
    // The first render happens here, before the magnification is read in onSourceWindowReady.
    m_view->render(m_document.picture());
}

// ---------------------------------------------------------------------------------------------
// Start and close

void MainWindow::onSourceWindowReady()
{
    // Only runs before onSettingsWindowReady has set the flag.
    if (m_startupComplete)
        return;
    SettingsStore store;
    // The magnification defaults to 4 when nothing is stored.
    m_view->setRequestedMagnification(store.readInt(SettingsKeys::Magnification, 4));
    m_colours->loadTransparency(store);
    refreshView();
    // The source window is shown by default; the stored value decides otherwise.
    m_sourceWindowVisible = store.readBool(SettingsKeys::SourceWindowVisible, true);
    if (m_windows.sourceImage)
        m_windows.sourceImage->setVisible(m_sourceWindowVisible);
    activateWindow();
    setFocus();
}

void MainWindow::onSettingsWindowReady()
{
    // displayWanted() is true only with a Settings window, so the settings pointer is valid inside
    // this branch.
    if (displayWanted() && !m_display->link().Connected()) {
        m_display->connectLink(m_windows.settings->portText(), m_windows.settings->baudText());
        m_display->sendPicture(m_document.picture());
    }
    m_display->loadRecords();
    if (m_windows.settings)
        m_windows.settings->showDisplays(m_display->settingsRows());
    // The last step of the start-up (it loads the preset picture): from here on, what is opened
    // stays.
    m_startupComplete = true;
    emit ready();
}

void MainWindow::onUpdateResult()
{
    // Only the first result is shown; later finished signals are ignored.
    if (m_updateShown)
        return;
    m_updateShown = true;
    m_status->setUpdateStatus(m_updateCheck->statusText());
}

void MainWindow::writeSettings()
{
    SettingsStore store;
    store.saveBool(SettingsKeys::Grid, m_view->gridShown());
    store.saveInt(SettingsKeys::Magnification, m_view->requestedMagnification());
    m_colours->save(store);
    // While the main window is hidden, the source window's state may not reflect the user's
    // choice, so the last recorded value is saved instead.
    if (isVisible() && m_windows.sourceImage)
        m_sourceWindowVisible = m_windows.sourceImage->isVisible();
    store.saveBool(SettingsKeys::SourceWindowVisible, m_sourceWindowVisible);
    store.saveBool(SettingsKeys::Cross, m_view->crossShown());
    store.saveInt(SettingsKeys::DisplaySelector, m_display->selectorPosition());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    MovieMakerWindow *movie = m_windows.movieMaker;
    // Closing stops when the file commands keep unsaved changes (the user cancels) or Movie Maker
    // refuses to close.
    if (!m_files->keepChangesBeforeClose() || (movie && !movie->mayClose())) {
        event->ignore();
        return;
    }
    // Settings are written only once the close is certain.
    writeSettings();
    // The link's worker is stopped before the windows go.
    m_display->link().OwnerClose();
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// The view

void MainWindow::refreshView()
{
    const QImage &picture = m_document.picture();
    m_view->render(picture);
    // For example, a 128 x 64 picture gives "Size: 128x64px".
    m_status->setSizeText(
        QStringLiteral("Size: %1x%2px").arg(picture.width()).arg(picture.height()));
    QString caption = QStringLiteral("Pixlorn  ") + UiTools::appVersionText();
    // With a file name such as /pics/cat.png the caption gets "   [ cat.png ]" after the version;
    // a new or preset picture has no name and so no brackets.
    if (!m_document.fileName().isEmpty())
        caption += QStringLiteral("   [ ") + QFileInfo(m_document.fileName()).fileName() +
                   QStringLiteral(" ]");
    setWindowTitle(caption);
    if (displayWanted())
        m_display->sendPicture(picture);
}

void MainWindow::previewColorMode(int reductionMode)
{
    // The view (and the display) show the reduced colours; the picture keeps its own.
    QImage reduced = m_document.picture();
    // The reduction works on the local copy, so undo history and saving still see the full-colour
    // picture.
    ColorReduction::reduce(reduced, reductionMode);
    m_view->render(reduced);
    if (displayWanted())
        m_display->sendPicture(reduced);
}

void MainWindow::applyCrossStyle()
{
    if (SettingsWindow *settings = m_windows.settings)
        m_view->setCrossStyle(settings->crossColor(), settings->crossDashLineChecked(),
                              settings->crossDoubleWidthChecked());
}

void MainWindow::showStatusMessage(const QString &text)
{
    m_status->showMessage(text);
}

QString MainWindow::statusPanelText(int panel) const
{
    return m_status->panelText(panel);
}

void MainWindow::applyToolCursor()
{
    // The cross is the fallback when there is no tool, no asset folder, no cursor file for the
    // tool, or the file does not load.
    QCursor cursor(Qt::CrossCursor);
    if (const CanvasTool *tool = m_tools->currentTool();
        tool && !m_assetFolder.isEmpty() && !tool->cursorFile().isEmpty()) {
        QImage image;
        QPoint hotspot;
        // The tool's cursor file name is appended directly to the asset folder string.
        if (CursorFile::loadFile(m_assetFolder + tool->cursorFile(), &image, &hotspot))
            cursor = QCursor(QPixmap::fromImage(image), hotspot.x(), hotspot.y());
    }
    m_view->setToolCursor(cursor);
}

void MainWindow::pictureAreaEntered()
{
    QWidget *active = QApplication::focusWidget();
    // Focus is taken back unless the focused widget is a direct child of this window's central
    // widget, so keys reach this window once the pointer is over the picture.
    if (!active || active->window() != this || active->parentWidget() != centralWidget()) {
        activateWindow();
        setFocus();
    }
}

void MainWindow::toggleSourceWindow(bool shiftDown)
{
    SourceImageWindow *src = m_windows.sourceImage;
    if (!src)
        return;
    // The window's own close button hides it too.
    m_sourceWindowVisible = !src->isVisible();
    src->setVisible(m_sourceWindowVisible);
    activateWindow();
    setFocus();
    // With shift, a window just shown is hidden, given its default position and minimum size,
    // saved with that place, and shown again.
    if (shiftDown && m_sourceWindowVisible) {
        src->hide();
        src->windowSettings->resetPosition();
        src->resize(src->minimumSize());
        src->windowSettings->savePosition();
        src->show();
        activateWindow();
        setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainWindow::newPicture()
{
    NewPictureWindow *dialog = m_windows.newPicture;
    if (!dialog)
        return;
    // The dialog gets the copied selection size, 0 x 0 until a selection has been copied.
    dialog->setCopiedSelectionSize(m_copiedSelection);
    if (DialogProvider::current().execDialog(dialog) != QDialog::Accepted)
        return;
    // A QImage with a zero or negative side is null, and so is one that cannot be allocated; such
    // a result is ignored.
    QImage picture(dialog->resultWidth(), dialog->resultHeight(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    // The new picture is filled with the current back colour.
    picture.fill(Colors::toRgb(m_colours->backColor()));
    // A new picture is no edit: the history keeps the way back to the one before.
    m_document.setPicture(picture);
    m_document.setFileName(QString());
    // Unmodified, so closing straight after asks nothing.
    m_document.markUnmodified();
    refreshView();
}

void MainWindow::applyPreset(const QImage &picture, DisplayPanel::PresetPicture how)
{
    if (how == DisplayPanel::PresetPicture::LoadAsEdit) {
        // As an edit the preset goes into the history and can be undone; otherwise it replaces the
        // picture the way newPicture does.
        PictureDocument::Edit edit(m_document);
        edit.replace(picture);
    } else {
        m_document.setPicture(picture);
    }
    // The picture no longer comes from the file the caption named.
    m_document.setFileName(QString());
    m_document.markUnmodified();
    refreshView();
}

void MainWindow::undo()
{
    // The view is redrawn only when a step was actually taken.
    if (m_document.undo())
        refreshView();
}

void MainWindow::redo()
{
    if (m_document.redo())
        refreshView();
}

void MainWindow::updateUndoRedoButtons()
{
    // The buttons are looked up by object name, and a missing one is skipped.
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btnUNDO")))
        b->setEnabled(m_document.canUndo());
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btnREDO")))
        b->setEnabled(m_document.canRedo());
}

void MainWindow::openSettings()
{
    SettingsWindow *settings = m_windows.settings;
    if (!settings)
        return;
    // Modal; the link check below runs once the dialog closes, whichever button closed it.
    DialogProvider::current().execDialog(settings);
    // Without "Display from RAM " the link has no use: take it down.
    if (!settings->displayFromRamChecked())
        m_display->disconnectLink();
}

void MainWindow::generateCSource()
{
    if (!m_windows.csource)
        return;
    // The busy cursor lasts until this scope ends, that is, while the source is built.
    UiTools::BusyCursor busy;
    m_windows.csource->showTrueColourSource();
}

void MainWindow::showAbout()
{
    if (AboutWindow *about = m_windows.about) {
        // The dialog is centred over this window before it is shown modally.
        ScreenFit::centreOver(about, this);
        DialogProvider::current().execDialog(about);
    }
}

void MainWindow::stopPlayback()
{
    MovieMakerWindow *movie = m_windows.movieMaker;
    if (movie && movie->isPlaying()) {
        movie->stop();
        // Pending events run before returning, so the stop has taken effect when the caller
        // continues.
        QCoreApplication::processEvents();
    }
}

// ---------------------------------------------------------------------------------------------
// What the units ask of the window

bool MainWindow::displayWanted() const
{
    // False without a Settings window, with "Display from RAM " unchecked, or while a movie plays.
    return m_windows.settings && m_windows.settings->displayFromRamChecked() && !playing();
}

ColorRef MainWindow::blankColor() const
{
    return m_colours->backColor();
}

bool MainWindow::playing() const
{
    return m_windows.movieMaker && m_windows.movieMaker->isPlaying();
}

bool MainWindow::showWhilePlaying() const
{
    return m_windows.settings && m_windows.settings->playOnScaledImageChecked();
}

PictureFile::LoadOptions MainWindow::loadOptions() const
{
    PictureFile::LoadOptions options;
    options.transparentOn = m_colours->transparentOn();
    options.transparentColor = m_colours->transparentColor();
    return options;
}

PictureFile::SaveOptions MainWindow::saveOptions() const
{
    PictureFile::SaveOptions options;
    options.transparentOn = m_colours->transparentOn();
    options.transparentMode = m_colours->transparentMode();
    options.transparentColor = m_colours->transparentColor();
    options.jpeg = m_document.jpegSettings();
    return options;
}

QImage MainWindow::scaledPicture() const
{
    // The scaled picture is the view canvas's image, not the document picture.
    return m_view->canvas()->image();
}

void MainWindow::pictureLoaded(const QImage &picture)
{
    // In "Auto" mode the transparent colour follows the picture.
    if (m_colours->transparentMode() == Transparency::Mode::Auto && !picture.isNull())
        m_colours->setTransparentColor(
            Transparency::keyFor(picture, Transparency::Mode::Auto, m_colours->transparentColor()));
}

void MainWindow::beginOpen()
{
    // During an open the pen is selected and the canvas shows a pointing hand.
    m_tools->setCurrent(t_pen);
    m_view->canvas()->setCursor(Qt::PointingHandCursor);
}

void MainWindow::suspendTool()
{
    m_tools->setCurrent(t_none);
}

void MainWindow::restoreTool(bool afterAMoment)
{
    // With afterAMoment the pen returns only when m_toolRestore fires.
    if (afterAMoment) {
        m_toolRestore->start();
        return;
    }
    m_tools->setCurrent(t_pen);
    // The cursor is applied from the event loop, after the current event is handled.
    QMetaObject::invokeMethod(this, &MainWindow::applyToolCursor, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Keys and the wheel

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter is installed on the application, so events for other windows' widgets and for
    // non-widgets go on unchanged.
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        handleKey(w, static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::Wheel) {
        // Over any part of the main window, the wheel zooms (not only once it is focused: on
        // desktops that send the wheel to the window under the pointer it would else scroll).
        m_wheelAccumulated += static_cast<QWheelEvent *>(event)->angleDelta().y();
        for (; m_wheelAccumulated >= WheelNotch; m_wheelAccumulated -= WheelNotch)
            m_view->stepMagnification(+1);
        for (; m_wheelAccumulated <= -WheelNotch; m_wheelAccumulated += WheelNotch)
            m_view->stepMagnification(-1);
        // The wheel is always consumed here, so no control in this window scrolls with it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
