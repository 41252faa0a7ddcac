#pragma once

#include "picture/HistoryRing.h"
#include "picture/PictureFile.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

// The picture being edited: its pixels, its undo history, the file it came from or went to,
// how it was opened and the JPEG settings that travel to the next JPG save. Windows show it and
// edit it through this object; it says when it changed and where.
class PictureDocument : public QObject
{
    Q_OBJECT
public:
    explicit PictureDocument(QObject *parent = nullptr);

    // The picture the editor starts with, before any is opened or made: an 8 x 8 heart.
    static QImage startPicture();

    const QImage &picture() const { return m_picture; }
    QSize size() const { return m_picture.size(); }

    // Replaces the picture without a history step (opening, a new picture, a preset, one step
    // of undo or redo, the movie's frames).
    void setPicture(const QImage &picture);

    // One edit: the history remembers the picture before it, the change is made on picture(),
    // the history stores the result and changed() is sent when the scope ends. Nobody spells
    // those steps out again.
    class Edit
    {
    public:
        explicit Edit(PictureDocument &document);
        ~Edit();
        Edit(const Edit &) = delete;
        Edit &operator=(const Edit &) = delete;

        // The picture to change in place.
        QImage &picture() { return m_document.m_picture; }
        // Replaces it whole (a transform that makes a new picture).
        void replace(const QImage &picture) { m_document.m_picture = picture; }
        // The area changed so far, for the changed() signal; the whole picture when not told.
        void touched(const QRect &area) { m_area |= area; }

    private:
        PictureDocument &m_document;
        QRect m_area;
        QSize m_sizeBefore;
    };

    // The undo history (100 steps).
    const HistoryRing &history() const { return m_history; }
    bool canUndo() const { return m_history.historyPos() > 0; }
    bool canRedo() const { return m_history.redoCount() > 0; }
    // One step back or forward; false when there is none.
    bool undo();
    bool redo();
    void resetHistory() { m_history.reset(); }
    // The two halves of an edit, for an edit that spans several events (a pen stroke).
    void pushHistory() { m_history.push(m_picture); }
    void storeHistory() { m_history.store(m_picture); }
    // One change inside such an edit: change works on the picture in place and returns the
    // area it touched, which changed() reports (nothing when it is empty).
    QRect modify(const std::function<QRect(QImage &)> &change);

    // The current file: what was last opened or saved; empty for a new picture or a preset.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    // "png", "jpg", "ico" or "bmp": how the picture last opened was read; empty before that.
    QString openedAs() const { return m_openedAs; }
    const PictureFile::JpegSettings &jpegSettings() const { return m_jpeg; }

    // Reads path into the picture. On success the picture, openedAs and (for a JPG) the JPEG
    // settings follow the file and the picture counts as unmodified; the file name is left to
    // the caller, which sets it when the open as a whole succeeds. On failure nothing changes.
    PictureFile::LoadResult load(const QString &path, const PictureFile::LoadOptions &options);

    // Writes the picture to path in format with the JPEG settings of the last JPG opened; on
    // success the picture counts as unmodified.
    PictureFile::SaveResult save(const QString &path, PictureFile::Format format,
                                 PictureFile::SaveOptions options);

    // True while the picture differs from what was last opened, saved, made new or loaded as a
    // preset (a change of pixel format alone is no change).
    bool isModified() const;
    // The picture as it is now counts as kept.
    void markUnmodified() { m_kept = m_picture; }

signals:
    // The picture changed within area (in picture pixels; the whole picture after a change of
    // size).
    void changed(const QRect &area);
    void fileNameChanged(const QString &name);

private:
    QImage m_picture;
    // The picture as last kept; shares its pixels with m_picture until an edit.
    QImage m_kept;
    HistoryRing m_history;
    QString m_fileName;
    QString m_openedAs;
    PictureFile::JpegSettings m_jpeg;
};
