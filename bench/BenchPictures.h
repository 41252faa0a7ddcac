#pragma once

#include <QImage>
#include <QRandomGenerator>

// Test pictures shared by the benchmarks.
namespace BenchPictures {

// The largest picture the editor accepts.
constexpr int Width = 1280;
constexpr int Height = 1024;

// Smooth gradients with noise: nearly every pixel a colour of its own and a file size like a
// photo's, unlike a flat test card that every codec and quantizer handles in no time.
inline QImage photoLike(int width = Width, int height = Height, quint32 seed = 4321)
{
    QRandomGenerator rng(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(13)) - 6;
            px[x] = qRgb(qBound(0, x * 255 / qMax(1, width - 1) + n, 255),
                         qBound(0, y * 255 / qMax(1, height - 1) - n, 255),
                         qBound(0, 128 + (x - y) * 160 / qMax(1, width) + n, 255));
        }
    }
    return image;
}

} // namespace BenchPictures
