#pragma once

#include "movie/MovieMakerWindow.h"

#include <QObject>
#include <QPointer>

class MainWindow;
class SettingsWindow;

// Gives the Movie Maker what it needs of the editor: the picture document and its files, the
// display panel's frames and link, and the playback settings of the Settings window.
class MovieMakerBridge : public QObject, public MovieMakerHost
{
    Q_OBJECT
public:
    MovieMakerBridge(MainWindow &editor, SettingsWindow *settings, QObject *parent = nullptr);

    // Gives movie a bridge to editor, once (later calls leave the first bridge in place).
    static void attach(MovieMakerWindow *movie, MainWindow &editor, SettingsWindow *settings);

    bool openPictureDialog() override;
    void openPictureFile(const QString &path) override;
    void savePictureFile(const QString &path) override;
    QImage picture() const override;
    void setPicture(const QImage &picture) override;
    QString currentFileName() const override;
    QByteArray displayFrame(const QImage &picture, QPoint offset) const override;
    QPoint displayOffset() const override;
    bool sendFrame(const QByteArray &frame) override;
    void showPlaybackPicture(const QString &path) override;
    void refreshView() override;

private:
    MainWindow &m_editor;
    QPointer<SettingsWindow> m_settings;
};
