/*
 * Holds the picture being edited, its file name and the JPEG settings it was opened with, and
 * reports every changed area through changed(). Edits go either through modify(), which only clips
 * and signals, or through an Edit object. Edit's constructor pushes the picture onto the history,
 * and its destructor stores the result and signals. undo() and redo() swap in a saved picture.
 * load() and a successful save() call markUnmodified(), and isModified() compares the picture with
 * m_kept.
 */
#include "picture/PictureDocument.h"

PictureDocument::PictureDocument(QObject *parent) : QObject(parent) {}

QImage PictureDocument::startPicture()
{
    static const char *const rows[8] = {"........", ".RR..RR.", "RRRRRRRR", "RRRRRRRR",
                                        ".RRRRRR.", "..RRRR..", "...RR...", "........"};
    // Each 'R' cell takes the one colour; every other cell is black.
    QImage img(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, rows[y][x] == 'R' ? qRgb(0xF0, 0x20, 0x40) : qRgb(0, 0, 0));
    return img;
}

void PictureDocument::setPicture(const QImage &picture)
{
    m_picture = picture;
    emit changed(m_picture.rect());
}

QRect PictureDocument::modify(const std::function<QRect(QImage &)> &change)
{
    // The reported area is clipped to the picture, and an empty result signals nothing. A change
    // reporting (-5, -5, 10, 10) on an 8x8 picture signals (0, 0, 5, 5).
    const QRect area = change(m_picture) & m_picture.rect();
    if (!area.isEmpty())
        emit changed(area);
    return area;
}

PictureDocument::Edit::Edit(PictureDocument &document)
    : m_document(document), m_sizeBefore(document.m_picture.size())
{
    // Pushing before the change saves the state that undo() returns to.
    m_document.m_history.push(m_document.m_picture);
}

PictureDocument::Edit::~Edit()
{
    m_document.m_history.store(m_document.m_picture);
    const QRect whole = m_document.m_picture.rect();
    const bool resized = m_document.m_picture.size() != m_sizeBefore;
    // A size change, or an edit that never set m_area, repaints the whole picture; otherwise only
    // the part of m_area inside it is repainted.
    emit m_document.changed(resized || m_area.isNull() ? whole : (m_area & whole));
}

bool PictureDocument::undo()
{
    QImage picture;
    if (!m_history.undo(&picture))
        return false;
    setPicture(picture);
    return true;
}

bool PictureDocument::redo()
{
    QImage picture;
    if (!m_history.redo(&picture))
        return false;
    setPicture(picture);
    return true;
}

void PictureDocument::setFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged(name);
}

PictureFile::LoadResult PictureDocument::load(const QString &path,
                                              const PictureFile::LoadOptions &options)
{
    PictureFile::LoadResult result = PictureFile::load(path, options);
    if (!result.ok())
        return result;
    m_openedAs = result.openedAs;
    // JPEG settings are kept only from a JPEG file, and save() passes them on whatever format it
    // writes.
    if (result.openedAs == QLatin1String("jpg"))
        m_jpeg = result.jpeg;
    setPicture(result.picture);
    markUnmodified();
    return result;
}

PictureFile::SaveResult PictureDocument::save(const QString &path, PictureFile::Format format,
                                              PictureFile::SaveOptions options)
{
    // The document's JPEG settings replace whatever the caller put into options.
    options.jpeg = m_jpeg;
    PictureFile::SaveResult result = PictureFile::save(path, format, m_picture, options);
    if (result.ok)
        markUnmodified();
    return result;
}

bool PictureDocument::isModified() const
{
    if (m_picture.size() != m_kept.size())
        return true;
    // Both images share one pixel buffer, so they are equal without comparing pixels.
    if (m_picture.isNull() || m_picture.constBits() == m_kept.constBits())
        return false;
    const QImage a = m_picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = m_kept.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // Alpha is ignored: 0xFF102030 and 0x00102030 count as the same pixel.
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] ^ rb[x]) & 0xFFFFFF)
                return true;
    }
    return false;
}
