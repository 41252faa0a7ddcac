// Draws the twelve embedded assets (six tool cursors, six small pictures) pixel by pixel and
// writes them into a folder, normally resources/assets. No fonts, no anti-aliasing and no
// floating point go into the drawing, so every run gives the same bytes.
//
// Usage: make-assets OUTPUT_FOLDER [--preview FOLDER]
// --preview also writes each asset eight times enlarged as PNG, for looking at them.
#include "app/CursorFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Art = std::vector<const char *>;

// The colours the drawings are made of, one letter each; '.' is transparent in a cursor and
// black (an unlit LED) in a picture.
QRgb colourOf(char c)
{
    switch (c) {
    case 'K':
        return qRgb(0, 0, 0);
    case 'W':
        return qRgb(255, 255, 255);
    case 'g':
        return qRgb(60, 60, 60);
    case 'G':
        return qRgb(140, 140, 140);
    case 'L':
        return qRgb(210, 210, 210);
    case 'Y':
        return qRgb(255, 200, 0);
    case 'Z':
        return qRgb(255, 240, 140);
    case 'O':
        return qRgb(224, 120, 0);
    case 'T':
        return qRgb(240, 192, 128);
    case 'P':
        return qRgb(255, 120, 160);
    case 'R':
        return qRgb(255, 0, 0);
    case 'o':
        return qRgb(255, 128, 0);
    case 'y':
        return qRgb(255, 255, 0);
    case 'N':
        return qRgb(0, 224, 0);
    case 'n':
        return qRgb(0, 120, 0);
    case 'C':
        return qRgb(0, 255, 255);
    case 'B':
        return qRgb(0, 80, 255);
    case 'b':
        return qRgb(64, 176, 255);
    case 'V':
        return qRgb(140, 0, 255);
    case 'M':
        return qRgb(255, 0, 255);
    case 'w':
        return qRgb(255, 255, 200);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QImage blankCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QImage blankPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgb(0, 0, 0));
    return img;
}

void put(QImage &img, int x, int y, QRgb c)
{
    if (img.rect().contains(x, y))
        img.setPixel(x, y, c);
}

// Copies art onto img with its top-left corner at (left, top); '.' leaves the pixel alone.
void stamp(QImage &img, const Art &art, int left, int top)
{
    for (int y = 0; y < int(art.size()); ++y) {
        for (int x = 0; art[y][x] != '\0'; ++x) {
            if (art[y][x] != '.')
                put(img, left + x, top + y, colourOf(art[y][x]));
        }
    }
}

// Like stamp, but every mark of the art is drawn in one colour.
void stampIn(QImage &img, const Art &art, int left, int top, QRgb colour)
{
    for (int y = 0; y < int(art.size()); ++y) {
        for (int x = 0; art[y][x] != '\0'; ++x) {
            if (art[y][x] != '.')
                put(img, left + x, top + y, colour);
        }
    }
}

void fillRect(QImage &img, int left, int top, int w, int h, QRgb c)
{
    for (int y = top; y < top + h; ++y) {
        for (int x = left; x < left + w; ++x)
            put(img, x, y, c);
    }
}

void hLine(QImage &img, int x0, int x1, int y, QRgb c)
{
    for (int x = x0; x <= x1; ++x)
        put(img, x, y, c);
}

void vLine(QImage &img, int x, int y0, int y1, QRgb c)
{
    for (int y = y0; y <= y1; ++y)
        put(img, x, y, c);
}

// Rings every opaque shape with a one-pixel border, so a black cursor stays visible on a dark
// picture and a white one on a light picture. Enclosed gaps (a bucket's handle) stay clear.
void halo(QImage &img, QRgb c)
{
    const int w = img.width();
    const int h = img.height();
    auto clear = [&img](int x, int y) { return qAlpha(img.pixel(x, y)) == 0; };
    // The transparent pixels reachable from the edge, four ways.
    std::vector<bool> outside(size_t(w * h), false);
    std::vector<QPoint> todo;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && clear(x, y)) {
                outside[size_t(y * w + x)] = true;
                todo.push_back(QPoint(x, y));
            }
        }
    }
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        const QPoint next[] = {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1),
                               p - QPoint(0, 1)};
        for (const QPoint &q : next) {
            if (img.rect().contains(q) && !outside[size_t(q.y() * w + q.x())] &&
                clear(q.x(), q.y())) {
                outside[size_t(q.y() * w + q.x())] = true;
                todo.push_back(q);
            }
        }
    }
    const QImage before = img.copy();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!outside[size_t(y * w + x)])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    near = before.rect().contains(p) && qAlpha(before.pixel(p)) != 0;
                }
            }
            if (near)
                img.setPixel(x, y, c);
        }
    }
}

// A thin plus-shaped cross centred on (cx, cy) with a gap around its centre dot.
void crosshair(QImage &img, int cx, int cy, int reach, int gap)
{
    const QRgb black = colourOf('K');
    hLine(img, cx - reach, cx - gap, cy, black);
    hLine(img, cx + gap, cx + reach, cy, black);
    vLine(img, cx, cy - reach, cy - gap, black);
    vLine(img, cx, cy + gap, cy + reach, black);
    put(img, cx, cy, black);
}

// Linear mix of two colours at step i of n (0 and n-1 give the ends).
QRgb mix(QRgb a, QRgb b, int i, int n)
{
    const int d = n - 1;
    return qRgb((qRed(a) * (d - i) + qRed(b) * i + d / 2) / d,
                (qGreen(a) * (d - i) + qGreen(b) * i + d / 2) / d,
                (qBlue(a) * (d - i) + qBlue(b) * i + d / 2) / d);
}

struct Cursor {
    QImage image;
    QPoint hotspot;
};

// A pencil lying at 45 degrees, eraser up and to the right; the point is the hotspot.
Cursor pencil()
{
    // clang-format off
    static const Art art = {
        "................K...",
        "...............KPK..",
        "..............KPPPK.",
        ".............KLPPPPK",
        "............KLGLPPK.",
        "...........KZYLGLK..",
        "..........KZYYYLK...",
        ".........KZYYYOK....",
        "........KZYYYOK.....",
        ".......KZYYYOK......",
        "......KZYYYOK.......",
        ".....KZYYYOK........",
        "....KZYYYOK.........",
        "...KZYYYOK..........",
        "..KZYYYOK...........",
        ".KTTYYOK............",
        ".KTTTOK.............",
        "KgTTTK..............",
        "KggKK...............",
        "KKK.................",
    };
    // clang-format on
    Cursor c{blankCursor(), QPoint(1, 30)};
    stamp(c.image, art, 1, 11);
    halo(c.image, colourOf('W'));
    return c;
}

// The text I-beam, with a small "T" beside it; the middle of the beam is the hotspot.
Cursor textBeam()
{
    // clang-format off
    static const Art beam = {
        "KKK.KKK",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "...K...",
        "KKK.KKK",
    };
    static const Art letter = {
        "BBBBB",
        "BBBBB",
        "..B..",
        "..B..",
        "..B..",
        "..B..",
    };
    // clang-format on
    Cursor c{blankCursor(), QPoint(15, 16)};
    stamp(c.image, beam, 12, 8);
    stamp(c.image, letter, 20, 19);
    halo(c.image, colourOf('W'));
    return c;
}

// A thin crosshair for the line tool, with a short red line as its sign.
Cursor lineCross()
{
    Cursor c{blankCursor(), QPoint(15, 15)};
    crosshair(c.image, 15, 15, 10, 3);
    for (int i = 0; i < 7; ++i)
        put(c.image, 21 + i, 28 - i, colourOf('R'));
    halo(c.image, colourOf('W'));
    return c;
}

// A paint bucket tipped to the left, pouring; the hotspot is the bottom of the falling drop.
Cursor bucket()
{
    // clang-format off
    static const Art art = {
        "........KKKKKK.........",
        "......KK......KK.......",
        ".....KK......KKK.......",
        "....KK.....KKBBK.......",
        "....K.....KKBBKGK......",
        "...KK....KKBBBKGGK.....",
        "...K....KKBBBKKGGGK....",
        "...K....KBBBBKLGGGGK...",
        "...K...KBBBBKLLLGGGGK..",
        "...KK.KKBBBKLLLLLGGGGK.",
        "....KKKBBBKKLLLLLLGGGK.",
        "....KBBBBKLLLLLLLLLGGGK",
        "....KBBKKLLLLLLLLLLLLK.",
        "....KBBKKLLLLLLLLLLLK..",
        "....KBBK.KKLLLLLLLLLK..",
        "....KBBK...KKLLLLLLK...",
        "....KBBK.....KLLLLK....",
        "....KBBK......KKLK.....",
        "....KBBK........K......",
        "...KKBBKK..............",
        "...KBBBBK..............",
        "...KBBBBK..............",
        "...KKBBKK..............",
        "....KKKK...............",
    };
    // clang-format on
    Cursor c{blankCursor(), QPoint(7, 27)};
    stamp(c.image, art, 2, 5);
    halo(c.image, colourOf('W'));
    return c;
}

// A crosshair over a dashed selection rectangle ("marching ants").
Cursor selectCross()
{
    Cursor c{blankCursor(), QPoint(12, 12)};
    crosshair(c.image, 12, 12, 8, 3);
    halo(c.image, colourOf('W'));
    const int left = 17, top = 17, right = 30, bottom = 28;
    int step = 0;
    auto ant = [&](int x, int y) {
        put(c.image, x, y, colourOf((step++ / 2) % 2 == 0 ? 'K' : 'W'));
    };
    for (int x = left; x < right; ++x)
        ant(x, top);
    for (int y = top; y < bottom; ++y)
        ant(right, y);
    for (int x = right; x > left; --x)
        ant(x, bottom);
    for (int y = bottom; y > top; --y)
        ant(left, y);
    return c;
}

// A crosshair over a small square shading from red to blue.
Cursor gradientCross()
{
    Cursor c{blankCursor(), QPoint(12, 12)};
    crosshair(c.image, 12, 12, 8, 3);
    halo(c.image, colourOf('W'));
    const int left = 17, top = 17, side = 12;
    fillRect(c.image, left - 1, top - 1, side + 2, side + 2, colourOf('K'));
    for (int i = 0; i < side; ++i)
        vLine(c.image, left + i, top, top + side - 1,
              mix(qRgb(255, 0, 0), qRgb(0, 64, 255), i, side));
    return c;
}

// Movie Maker: a frame of film showing a sun over a green hill.
QImage filmFrame()
{
    // clang-format off
    static const Art art = {
        "WbbbbyyW",
        "gbbbbyyg",
        "WbbbbbbW",
        "gbbbbbbg",
        "WbbNbbbW",
        "gbNNNbNg",
        "WNNNNNNW",
        "gnnnnnng",
    };
    // clang-format on
    QImage img = blankPicture(8, 8);
    stamp(img, art, 0, 0);
    return img;
}

// Movie Maker with an empty timeline: a green "play" triangle.
QImage playSign()
{
    // clang-format off
    static const Art art = {
        "NN......",
        "NNNN....",
        "NNNNNN..",
        "NNNNNNNN",
        "NNNNNNNN",
        "NNNNNN..",
        "NNNN....",
        "NN......",
    };
    // clang-format on
    QImage img = blankPicture(8, 8);
    stamp(img, art, 0, 0);
    return img;
}

// Bold letters eight rows high, for the 32 x 8 display.
const Art &glyph8(char ch)
{
    // clang-format off
    static const Art p = {
        "######.",
        "##...##",
        "##...##",
        "######.",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
    };
    static const Art i = {
        "######",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "######",
    };
    static const Art x = {
        "##....##",
        "##....##",
        ".##..##.",
        "..####..",
        "..####..",
        ".##..##.",
        "##....##",
        "##....##",
    };
    // clang-format on
    return ch == 'P' ? p : ch == 'I' ? i : x;
}

// Bold letters twelve rows high, for the 64 x 16 display.
const Art &glyph12(char ch)
{
    // clang-format off
    static const Art p = {
        "######.",
        "#######",
        "##...##",
        "##...##",
        "##...##",
        "#######",
        "######.",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
    };
    static const Art i = {
        "######",
        "######",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "..##..",
        "######",
        "######",
    };
    static const Art x = {
        "##...##",
        "##...##",
        ".##.##.",
        ".##.##.",
        "..###..",
        "..###..",
        "..###..",
        "..###..",
        ".##.##.",
        ".##.##.",
        "##...##",
        "##...##",
    };
    static const Art l = {
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "##.....",
        "#######",
        "#######",
    };
    static const Art o = {
        ".#####.",
        "#######",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "##...##",
        "#######",
        ".#####.",
    };
    static const Art r = {
        "######.",
        "#######",
        "##...##",
        "##...##",
        "##...##",
        "#######",
        "######.",
        "##.##..",
        "##..##.",
        "##..##.",
        "##...##",
        "##...##",
    };
    static const Art n = {
        "##...##",
        "##...##",
        "###..##",
        "###..##",
        "####.##",
        "##.#.##",
        "##.#.##",
        "##.####",
        "##..###",
        "##..###",
        "##...##",
        "##...##",
    };
    // clang-format on
    switch (ch) {
    case 'P':
        return p;
    case 'I':
        return i;
    case 'X':
        return x;
    case 'L':
        return l;
    case 'O':
        return o;
    case 'R':
        return r;
    default:
        return n;
    }
}

int artWidth(const Art &art)
{
    return int(qstrlen(art.front()));
}

// "PIX" in red, green and blue.
QImage preset32x8()
{
    QImage img = blankPicture(32, 8);
    const char *letters = "PIX";
    const QRgb colours[] = {colourOf('R'), colourOf('N'), colourOf('B')};
    int left = 3;
    for (int k = 0; k < 3; ++k) {
        const Art &g = glyph8(letters[k]);
        stampIn(img, g, left, 0, colours[k]);
        left += artWidth(g) + 2;
    }
    return img;
}

// A bold "P" striped in rainbow colours, with a spark in two corners.
QImage preset16x16()
{
    // clang-format off
    static const Art p = {
        "########..",
        "#########.",
        "###...####",
        "###....###",
        "###...####",
        "#########.",
        "########..",
        "###.......",
        "###.......",
        "###.......",
        "###.......",
        "###.......",
    };
    // clang-format on
    static const char rainbow[] = "RRooyyNNCCBBVV";
    QImage img = blankPicture(16, 16);
    for (int y = 0; y < int(p.size()); ++y) {
        for (int x = 0; p[y][x] != '\0'; ++x) {
            if (p[y][x] == '#')
                put(img, 3 + x, 2 + y, colourOf(rainbow[y]));
        }
    }
    // clang-format off
    static const Art spark = {
        ".W.",
        "WyW",
        ".W.",
    };
    // clang-format on
    stamp(img, spark, 12, 10);
    put(img, 1, 14, colourOf('M'));
    put(img, 14, 1, colourOf('C'));
    return img;
}

// A night scene: stars, a moon, mountains, a house with a lit window and a tree.
QImage preset32x32()
{
    QImage img = blankPicture(32, 32);
    // clang-format off
    static const Art stars = {
        "..W.............................",
        "...................y............",
        "...........W....................",
        ".....................C..........",
        "W...............................",
        "..............y.................",
        "......W.........................",
    };
    // clang-format on
    stamp(img, stars, 0, 0);
    // clang-format off
    static const Art moon = {
        ".yyy.",
        "yy...",
        "yy...",
        "yy...",
        ".yyy.",
    };
    // clang-format on
    stamp(img, moon, 25, 1);
    // Mountains: two peaks, snow on the higher one.
    for (int x = 0; x < 32; ++x) {
        const int peakA = 9 - (x < 9 ? 9 - x : x - 9);    // top at x = 9
        const int peakB = 6 - (x < 22 ? 22 - x : x - 22); // top at x = 22
        const int height = std::max(peakA + 11, peakB + 12);
        for (int y = 31 - height; y < 24; ++y)
            put(img, x, y, y < 31 - height + 2 && height >= 19 ? colourOf('W') : colourOf('V'));
    }
    fillRect(img, 0, 24, 32, 8, colourOf('n'));
    hLine(img, 0, 31, 24, colourOf('N'));
    // The house.
    // clang-format off
    static const Art roof = {
        "....RR....",
        "...RRRR...",
        "..RRRRRR..",
        ".RRRRRRRR.",
        "RRRRRRRRRR",
    };
    // clang-format on
    stamp(img, roof, 4, 16);
    fillRect(img, 5, 21, 8, 8, colourOf('L'));
    fillRect(img, 6, 23, 2, 2, colourOf('y'));
    fillRect(img, 10, 24, 2, 5, colourOf('O'));
    // The tree.
    // clang-format off
    static const Art tree = {
        "..NN..",
        ".NNNN.",
        "NNNNNN",
        "NNNNNN",
        ".NNNN.",
        "..OO..",
        "..OO..",
    };
    // clang-format on
    stamp(img, tree, 22, 21);
    return img;
}

// "PIXLORN" letter by letter through the rainbow, over a row of coloured dots.
QImage preset64x16()
{
    QImage img = blankPicture(64, 16);
    const char *letters = "PIXLORN";
    static const char colours[] = "RoyNCBM";
    int left = 2;
    for (int k = 0; k < 7; ++k) {
        const Art &g = glyph12(letters[k]);
        stampIn(img, g, left, 1, colourOf(colours[k]));
        left += artWidth(g) + 2;
    }
    for (int x = 2; x < 62; x += 3)
        hLine(img, x, x + 1, 14, colourOf(colours[(x / 3) % 7]));
    return img;
}

// A bitmap file as Windows reads it: BITMAPFILEHEADER, BITMAPINFOHEADER with 32 bits per
// pixel and no compression, then the rows bottom-up, each pixel blue, green, red, 255.
QByteArray bmp32(const QImage &image)
{
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const quint32 pixelBytes = quint32(w) * quint32(h) * 4;
    const quint32 headers = 14 + 40;
    QByteArray out;
    auto u16 = [&out](quint32 v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    auto u32 = [&u16](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.append("BM");
    u32(headers + pixelBytes);
    u32(0);
    u32(headers);
    u32(40);
    u32(quint32(w));
    u32(quint32(h));
    u16(1);
    u16(32);
    u32(0);
    u32(pixelBytes);
    u32(2835); // 72 dots per inch
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = src.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
            out.append(char(0xFF));
        }
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void writePreview(const QString &folder, const QString &name, const QImage &image)
{
    if (folder.isEmpty())
        return;
    // A checkerboard behind the cursors shows what is transparent.
    QImage big(image.width() * 8, image.height() * 8, QImage::Format_ARGB32);
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            const QRgb c = image.pixel(x / 8, y / 8);
            const QRgb back = ((x / 32 + y / 32) % 2) ? qRgb(120, 160, 120) : qRgb(200, 200, 240);
            big.setPixel(x, y, qAlpha(c) == 0 ? back : c);
        }
    }
    big.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool sameRgb(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && !(argc == 4 && qstrcmp(argv[2], "--preview") == 0)) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [--preview FOLDER]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString preview = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    QDir().mkpath(out.path());
    if (!preview.isEmpty())
        QDir().mkpath(preview);

    const std::vector<std::pair<const char *, Cursor>> cursors = {
        {"PEN1_ok.cur", pencil()}, {"text1.cur", textBeam()},     {"CrossNew.cur", lineCross()},
        {"bucket.cur", bucket()},  {"select.cur", selectCross()}, {"gradient.cur", gradientCross()},
    };
    const std::vector<std::pair<const char *, QImage>> pictures = {
        {"MovieMaker_MINI_LOGO_8x8.bmp", filmFrame()},
        {"MovieMaker_MINI_LOGO2_8x8.bmp", playSign()},
        {"_Quibb_pl_v2_32x8.bmp", preset32x8()},
        {"_Quibb_pl_v2.bmp", preset16x16()},
        {"_Quibb_pl_v2_32x32.bmp", preset32x32()},
        {"_Quibb_pl_v2_64x16.bmp", preset64x16()},
    };

    bool ok = true;
    for (const auto &[name, cursor] : cursors) {
        const QByteArray data = CursorFile::encode(cursor.image, cursor.hotspot);
        QImage back;
        QPoint hot;
        // Written only when it reads back to exactly what was drawn.
        if (data.isEmpty() || !CursorFile::decode(data, &back, &hot) || hot != cursor.hotspot ||
            back != cursor.image.convertToFormat(QImage::Format_ARGB32)) {
            std::fprintf(stderr, "%s does not read back as drawn\n", name);
            ok = false;
            continue;
        }
        ok = writeFile(out.filePath(QString::fromLatin1(name)), data) && ok;
        writePreview(preview, QString::fromLatin1(name), cursor.image);
    }
    for (const auto &[name, picture] : pictures) {
        const QByteArray data = bmp32(picture);
        if (!sameRgb(QImage::fromData(data, "BMP"), picture)) {
            std::fprintf(stderr, "%s does not read back as drawn\n", name);
            ok = false;
            continue;
        }
        ok = writeFile(out.filePath(QString::fromLatin1(name)), data) && ok;
        writePreview(preview, QString::fromLatin1(name), picture);
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
