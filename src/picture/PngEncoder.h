#pragma once

#include <QByteArray>
#include <QImage>

// A fast writer for opaque full-colour PNG files: 8-bit RGB, every row with the Sub filter,
// deflated with zlib's run-length strategy. On photo-sized pictures it is several times quicker
// than the general encoder at the default level, for a few per cent more bytes.
namespace PngEncoder {

// The PNG file for picture's red, green and blue (alpha ignored); empty for a null picture.
QByteArray encodeRgb(const QImage &picture);

} // namespace PngEncoder
