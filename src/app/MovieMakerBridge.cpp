/*
 * Gives the Movie Maker window access to the editor: opening and saving through the file commands,
 * reading and replacing the document picture, building display frames, and sending them over the
 * display panel's serial link. attach installs one bridge only on a movie window that has no host
 * yet, parented to that window so both go together.
 */
#include "app/MovieMakerBridge.h"

#include "app/MainWindow.h"
#include "display/DisplayFrame.h"
#include "display/SerialLink.h"
#include "display/SettingsWindow.h"

MovieMakerBridge::MovieMakerBridge(MainWindow &editor, SettingsWindow *settings, QObject *parent)
    : QObject(parent), m_editor(editor), m_settings(settings)
{}

void MovieMakerBridge::attach(MovieMakerWindow *movie, MainWindow &editor, SettingsWindow *settings)
{
    if (movie && !movie->host())
        movie->setHost(new MovieMakerBridge(editor, settings, movie));
}

bool MovieMakerBridge::openPictureDialog()
{
    // The open command says nothing of its outcome; a picture read or a new file name does.
    bool opened = false;
    PictureDocument &document = m_editor.document();
    const auto changed =
        connect(&document, &PictureDocument::changed, this, [&] { opened = true; });
    const auto renamed =
        connect(&document, &PictureDocument::fileNameChanged, this, [&] { opened = true; });
    m_editor.files().open();
    disconnect(changed);
    disconnect(renamed);
    return opened;
}

void MovieMakerBridge::openPictureFile(const QString &path)
{
    m_editor.files().openByName(path);
}

void MovieMakerBridge::savePictureFile(const QString &path)
{
    m_editor.files().saveByName(path);
}

QImage MovieMakerBridge::picture() const
{
    return m_editor.document().picture();
}

void MovieMakerBridge::setPicture(const QImage &picture)
{
    m_editor.document().setPicture(picture);
    m_editor.refreshView();
}

QString MovieMakerBridge::currentFileName() const
{
    return m_editor.document().fileName();
}

QByteArray MovieMakerBridge::displayFrame(const QImage &picture, QPoint offset) const
{
    return DisplayFrame::build(picture, m_editor.displayPanel().colorMode(), offset.x(),
                               offset.y());
}

QPoint MovieMakerBridge::displayOffset() const
{
    return m_editor.displayPanel().offset();
}

bool MovieMakerBridge::sendFrame(const QByteArray &frame)
{
    SerialLink &link = m_editor.displayPanel().link();
    // An empty frame or a link that is not connected sends nothing and returns false.
    if (frame.isEmpty() || !link.Connected())
        return false;
    link.SendString(frame, false);
    return true;
}

void MovieMakerBridge::showPlaybackPicture(const QString &path)
{
    // The source window is shown first if hidden; the file opens when there is no Settings window
    // or playback on the source image is checked.
    if (!m_editor.sourceWindowVisible())
        m_editor.toggleSourceWindow(false);
    if (!m_settings || m_settings->playOnSourceImageChecked())
        m_editor.files().openByName(path);
}

void MovieMakerBridge::refreshView()
{
    m_editor.refreshView();
}
