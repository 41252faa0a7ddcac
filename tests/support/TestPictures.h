#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QtEndian>

// Pictures made by the tests themselves.
namespace TestPictures {

// A w x h picture drawn from a palette of `colours` random colours, the same for the same seed.
inline QImage randomPicture(int w, int h, int colours, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette << (rng.generate() | 0xFF000000u);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, palette.at(int(rng.bounded(colours))));
    return image;
}

// The CRC-32 that PNG chunks carry.
inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One PNG chunk: length, type, data and CRC.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

} // namespace TestPictures
