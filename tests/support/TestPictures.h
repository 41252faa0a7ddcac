#pragma once

#include <QImage>
#include <QList>
#include <QRandomGenerator>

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

} // namespace TestPictures
