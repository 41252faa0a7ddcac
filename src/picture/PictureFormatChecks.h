#pragma once

// The structural checks of picture files that Qt's readers do not make, on the file's bytes:
// a cut or damaged bitmap, PNG chunks that claim more than the file holds, the JPEG's segments
// and quality, and the icon image to read. Used by the picture loader only.
#include "picture/PictureFile.h"

#include <QFile>
#include <QSize>
#include <QtGlobal>

#include <optional>

namespace PictureFile {

inline constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The whole file, memory-mapped where the file system allows it; for the structural checks
// that Qt's readers do not make.
class FileBytes
{
public:
    explicit FileBytes(QFile &file) : m_file(file)
    {
        m_size = file.size();
        m_data = file.map(0, m_size);
        if (!m_data) {
            const qint64 pos = file.pos();
            m_copy = file.readAll();
            file.seek(pos);
            m_data = reinterpret_cast<uchar *>(m_copy.data());
            m_size = m_copy.size();
            m_mapped = false;
        }
    }
    ~FileBytes()
    {
        if (m_mapped && m_data)
            m_file.unmap(m_data);
    }
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    const uchar *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    QFile &m_file;
    uchar *m_data = nullptr;
    qint64 m_size = 0;
    QByteArray m_copy;
    bool m_mapped = true;
};

struct JpegScan {
    bool complete = false; // the end-of-image marker was reached
    int quality = JpegSettings::QualityUnknown;
    int components = 0;
};

// One image of an icon file, as its own header describes it.
struct IconImage {
    int index = 0; // in the icon's directory
    QSize size;
    int depth = 0; // bits per pixel
    // Every byte the directory gives the image lies within the file.
    bool whole = false;
    // An embedded PNG, and where the directory puts its bytes.
    bool png = false;
    qint64 offset = 0;
    qint64 length = 0;
};

// Qt's BMP reader leaves the rows it could not read undefined instead of failing, so an
// uncompressed bitmap is measured against the length its header promises.
bool bmpCutShort(const uchar *d, qint64 n);

// Qt's BMP reader takes a header of a size it does not know for the 12-byte one of old and reads
// the pixels from the wrong place; only the sizes it knows are read.
bool bmpHeaderKnown(const uchar *d, qint64 n);

// Run-length data need not set every pixel (it may end early or skip pixels), and Qt's reader
// leaves the pixels it does not set as it found the memory.
bool bmpRunLength(const uchar *d, qint64 n);

// Every chunk of a PNG ends within its n bytes: libpng sets aside the length a chunk announces
// before reading it, so a damaged length word would cost gigabytes. A file that ends between
// chunks is left to the reader.
bool pngChunksFit(const uchar *d, qint64 n);

// Walks the JPEG's segments and entropy-coded data. libjpeg only warns about a file that ends
// early and fills the missing rows with gray, so a missing end marker is found here.
JpegScan scanJpeg(const uchar *d, qint64 n);

// The icon image to read, from the directory and each image's own header: the largest by area,
// then the deepest, then the first. Nothing when no image's header can be read.
std::optional<IconImage> chooseIconImage(const uchar *d, qint64 n);

} // namespace PictureFile
