#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

// Reading and writing Windows cursor files (.cur): an icon container of type 2 whose entries
// carry a hotspot. The tool cursors are written in this format and read back to build a
// QCursor(QPixmap, hotX, hotY), so no image plugin is needed for them.
namespace CursorFile {

// The largest side an entry may have (the container stores 256 as 0).
constexpr int MaxSide = 256;

// Encodes image as a cursor file with one entry: 32 bits per pixel (BGRA, bottom-up) followed
// by the AND mask, whose bit is set where the pixel is fully transparent. The image may be of
// any format; it is converted to non-premultiplied ARGB. Returns an empty array when the image
// is null, larger than MaxSide on a side, or the hotspot lies outside it.
QByteArray encode(const QImage &image, QPoint hotspot);

// Decodes a cursor file into a non-premultiplied ARGB32 image and its hotspot. Of several
// entries the largest is taken (the deeper one on a tie). Entries may hold a bitmap of 1, 4,
// 8, 24 or 32 bits per pixel with its AND mask, or a PNG picture. Returns false, leaving
// image and hotspot untouched, for anything malformed: a wrong header, an offset or size that
// leaves the data, an unsupported encoding, or a hotspot outside the picture.
bool decode(const QByteArray &data, QImage *image, QPoint *hotspot);

// Reads the file at path and decodes it; false when it cannot be read or is malformed.
bool loadFile(const QString &path, QImage *image, QPoint *hotspot);

} // namespace CursorFile
