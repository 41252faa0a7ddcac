#include "csource/ColorReduction.h"

#include <QList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ColorReduction {

const std::array<QRgb, 20> &fixedColors()
{
    // The static colours of the classic system palette, which the display firmware also assumes.
    static const std::array<QRgb, 20> colors = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
        qRgb(192, 220, 192), qRgb(166, 202, 240), qRgb(255, 251, 240), qRgb(160, 160, 164),
        qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
    };
    return colors;
}

bool isIndexed(const QImage &bitmap)
{
    switch (bitmap.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        return true;
    default:
        return false;
    }
}

namespace {

// Octree colour quantizer: one level per bit of red, green and blue, leaves at depth 8 for
// exact colours; when there are too many leaves, nodes of the deepest level fold their children
// into themselves.
//
// While pixels arrive the tree may hold workingColors leaves and folds the newest deepest node,
// which is cheap but favours the colours seen first; finish() then gets down to maxColors by
// folding, level by level from the deepest, the nodes that stand for the fewest pixels first,
// so the colours that cover most of the picture keep their own entries.
class Octree
{
public:
    Octree(int maxColors, int workingColors)
        : m_maxColors(maxColors), m_workingColors(std::max(maxColors, workingColors))
    {
        m_links.reserve(8192);
        m_data.reserve(8192);
        m_root = newNode(0);
    }

    void add(QRgb c)
    {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        std::int32_t n = m_root;
        for (int shift = 7;; --shift) {
            const Links &links = m_links[n];
            if (links.child[0] == Leaf) {
                Data &d = m_data[n];
                d.r += r;
                d.g += g;
                d.b += b;
                ++d.count;
                break;
            }
            const int slot =
                (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            std::int32_t child = links.child[slot];
            if (child < 0) {
                child = newNode(8 - shift);
                // newNode may have moved the pool.
                m_links[n].child[slot] = child;
            }
            n = child;
        }
        while (m_leafCount > m_workingColors && reduceNewest()) {
        }
    }

    void finish()
    {
        std::vector<std::pair<std::uint64_t, std::int32_t>> byCount;
        for (int level = 7; level >= 0 && m_leafCount > m_maxColors; --level) {
            // The deeper levels are all folded by now, so these nodes' children are leaves.
            byCount.clear();
            for (std::int32_t n = m_reducible[level]; n >= 0; n = m_data[n].nextReducible) {
                std::uint64_t count = 0;
                for (std::int32_t c : m_links[n].child)
                    count += c >= 0 ? m_data[c].count : 0;
                byCount.emplace_back(count, n);
            }
            std::stable_sort(byCount.begin(), byCount.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            size_t i = 0;
            for (; i < byCount.size() && m_leafCount > m_maxColors; ++i)
                fold(byCount[i].second);
            // The list keeps the nodes still unfolded.
            m_reducible[level] = -1;
            for (size_t j = byCount.size(); j > i; --j) {
                m_data[byCount[j - 1].second].nextReducible = m_reducible[level];
                m_reducible[level] = byCount[j - 1].second;
            }
        }
    }

    // The leaves' average colours, depth-first; empty for an empty tree.
    std::vector<QRgb> colors() const
    {
        std::vector<QRgb> out;
        out.reserve(size_t(m_leafCount));
        collect(m_root, out);
        return out;
    }

private:
    // child[0] == Leaf marks a leaf; in an internal node -1 is an empty slot.
    static constexpr std::int32_t Leaf = -2;

    // What the walk down the tree reads, kept apart from the sums so that it stays in cache.
    struct Links {
        std::int32_t child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    struct Data {
        std::uint64_t r = 0, g = 0, b = 0, count = 0;
        // Next internal node of the same level still waiting to be folded.
        std::int32_t nextReducible = -1;
    };

    std::int32_t newNode(int level)
    {
        std::int32_t n;
        if (!m_free.empty()) {
            n = m_free.back();
            m_free.pop_back();
            m_links[size_t(n)] = Links();
            m_data[size_t(n)] = Data();
        } else {
            n = std::int32_t(m_links.size());
            m_links.emplace_back();
            m_data.emplace_back();
        }
        if (level == 8) {
            m_links[n].child[0] = Leaf;
            ++m_leafCount;
        } else {
            m_data[n].nextReducible = m_reducible[level];
            m_reducible[level] = n;
        }
        return n;
    }

    // Folds the newest node of the deepest level that has any; its children are all leaves.
    bool reduceNewest()
    {
        int level = 7;
        while (level > 0 && m_reducible[level] < 0)
            --level;
        const std::int32_t n = m_reducible[level];
        if (n < 0)
            return false;
        m_reducible[level] = m_data[n].nextReducible;
        fold(n);
        return true;
    }

    // Makes internal node n a leaf holding the sums of its children.
    void fold(std::int32_t n)
    {
        Data &node = m_data[n];
        int children = 0;
        for (std::int32_t &c : m_links[n].child) {
            if (c < 0)
                continue;
            const Data &leaf = m_data[c];
            node.r += leaf.r;
            node.g += leaf.g;
            node.b += leaf.b;
            node.count += leaf.count;
            m_free.push_back(c);
            c = -1;
            ++children;
        }
        m_links[n].child[0] = Leaf;
        m_leafCount -= children - 1;
    }

    void collect(std::int32_t n, std::vector<QRgb> &out) const
    {
        if (m_links[n].child[0] == Leaf) {
            const Data &d = m_data[n];
            if (d.count == 0)
                return;
            const std::uint64_t half = d.count / 2;
            out.push_back(qRgb(int((d.r + half) / d.count), int((d.g + half) / d.count),
                               int((d.b + half) / d.count)));
            return;
        }
        for (std::int32_t c : m_links[n].child) {
            if (c >= 0)
                collect(c, out);
        }
    }

    std::vector<Links> m_links;
    std::vector<Data> m_data;
    std::vector<std::int32_t> m_free;
    std::int32_t m_reducible[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t m_root = -1;
    int m_leafCount = 0;
    int m_maxColors;
    int m_workingColors;
};

// Exact nearest-entry search over a palette of up to 256 colours. Colour space is cut into cubes;
// the first time a cube is asked for, it keeps only the entries that can be nearest to some
// colour inside it (the others are farther even at their best than the best entry at its worst).
// Cubes of 32 are sifted from the whole palette, cubes of 16 from their cube of 32 and cubes of 4
// from their cube of 16, so building stays cheap even for a small picture whose every pixel
// falls in a new cube, and a look-up compares two or three entries instead of 256. Entries are
// packed into 4 bytes and the cubes of 4 numbered along a Z-order curve, so that the similar
// colours of neighbouring pixels find their lists in cache.
class NearestEntry
{
public:
    // entries: palette indices to choose from, ties going to the earlier; palette: all colours.
    NearestEntry(const QList<QRgb> &palette, const std::vector<int> &entries)
    {
        m_entries.reserve(entries.size());
        for (int e : entries)
            m_entries.push_back(pack(palette[e], e));
        for (int level = 0; level < Levels; ++level)
            m_cells[level].assign(size_t(1) << (3 * (8 - LevelBits[level])), Unsifted);
        for (int v = 0; v < 64; ++v) {
            int spread = 0;
            for (int bit = 0; bit < 6; ++bit)
                spread |= ((v >> bit) & 1) << (3 * bit);
            m_zOrder[v] = spread;
        }
    }

    int find(int r, int g, int b)
    {
        const std::uint32_t at = listAt(Fine, r, g, b);
        // Each list starts with its length.
        const std::uint32_t *e = m_lists[Fine].data() + at;
        const std::uint32_t *end = e + 1 + *e;
        ++e;
        int best = int(*e & 0xFF);
        int bestDist = dist(*e, r, g, b);
        for (++e; e != end; ++e) {
            const int d = dist(*e, r, g, b);
            if (d < bestDist) {
                bestDist = d;
                best = int(*e & 0xFF);
            }
        }
        return best;
    }

private:
    static constexpr int Levels = 3;
    static constexpr int Fine = Levels - 1;
    // Edge of each level's cubes as a power of two.
    static constexpr int LevelBits[Levels] = {5, 4, 2};
    static constexpr std::uint32_t Unsifted = 0xFFFFFFFFu;

    // 0xRRGGBBii: colour and palette index.
    static std::uint32_t pack(QRgb c, int index)
    {
        return (std::uint32_t(qRed(c)) << 24) | (std::uint32_t(qGreen(c)) << 16) |
               (std::uint32_t(qBlue(c)) << 8) | std::uint32_t(index);
    }

    static int dist(std::uint32_t e, int r, int g, int b)
    {
        const int dr = int(e >> 24) - r, dg = int((e >> 16) & 0xFF) - g,
                  db = int((e >> 8) & 0xFF) - b;
        return dr * dr + dg * dg + db * db;
    }

    // Squared distances from v to the nearest and the farthest value of [lo, hi].
    static int nearAxis(int v, int lo, int hi)
    {
        const int d = v < lo ? lo - v : (v > hi ? v - hi : 0);
        return d * d;
    }
    static int farAxis(int v, int lo, int hi)
    {
        const int d = std::max(std::abs(v - lo), std::abs(v - hi));
        return d * d;
    }

    // Appends to out the length and then the entries of [from, to) that may be nearest somewhere
    // in the cube of edge 1 << bits holding (r, g, b); returns where the length went.
    static std::uint32_t sift(const std::uint32_t *from, const std::uint32_t *to, int r, int g,
                              int b, int bits, std::vector<std::uint32_t> &out)
    {
        const int mask = ~((1 << bits) - 1);
        const int r0 = r & mask, g0 = g & mask, b0 = b & mask;
        const int r1 = r0 + (1 << bits) - 1, g1 = g0 + (1 << bits) - 1, b1 = b0 + (1 << bits) - 1;
        int bound = INT_MAX;
        for (const std::uint32_t *e = from; e != to; ++e)
            bound = std::min(bound, farAxis(int(*e >> 24), r0, r1) +
                                        farAxis(int((*e >> 16) & 0xFF), g0, g1) +
                                        farAxis(int((*e >> 8) & 0xFF), b0, b1));
        const std::uint32_t at = std::uint32_t(out.size());
        out.push_back(0);
        for (const std::uint32_t *e = from; e != to; ++e) {
            if (nearAxis(int(*e >> 24), r0, r1) + nearAxis(int((*e >> 16) & 0xFF), g0, g1) +
                    nearAxis(int((*e >> 8) & 0xFF), b0, b1) <=
                bound)
                out.push_back(*e);
        }
        out[at] = std::uint32_t(out.size() - at - 1);
        return at;
    }

    // Where the list of the level's cube holding (r, g, b) starts in m_lists[level].
    std::uint32_t listAt(int level, int r, int g, int b)
    {
        const int bits = LevelBits[level];
        const int span = 8 - bits;
        const size_t cell =
            level == Fine
                ? size_t((m_zOrder[r >> bits] << 2) | (m_zOrder[g >> bits] << 1) |
                         m_zOrder[b >> bits])
                : size_t(((r >> bits) << (2 * span)) | ((g >> bits) << span) | (b >> bits));
        std::uint32_t &at = m_cells[level][cell];
        if (at != Unsifted)
            return at;
        if (level == 0) {
            at = sift(m_entries.data(), m_entries.data() + m_entries.size(), r, g, b, bits,
                      m_lists[0]);
        } else {
            // Sifting the outer cube may move m_lists[level - 1]: take its address afterwards.
            const std::uint32_t outer = listAt(level - 1, r, g, b);
            const std::uint32_t *from = m_lists[level - 1].data() + outer;
            at = sift(from + 1, from + 1 + *from, r, g, b, bits, m_lists[level]);
        }
        return at;
    }

    std::vector<std::uint32_t> m_entries;
    // Per level: each cube's list start (or Unsifted), and the lists one after another.
    std::vector<std::uint32_t> m_cells[Levels];
    std::vector<std::uint32_t> m_lists[Levels];
    int m_zOrder[64];
};

// The picture's pixels as 24-bit colours: any alpha is dropped.
QImage asColors(const QImage &bitmap)
{
    if (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)
        return bitmap;
    return bitmap.convertToFormat(QImage::Format_RGB32);
}

QImage reducedGray(const QImage &bitmap)
{
    const QImage src = asColors(bitmap);
    const int w = src.width(), h = src.height();
    QImage out(w, h, QImage::Format_Indexed8);
    QList<QRgb> grays(PaletteSize);
    for (int i = 0; i < PaletteSize; ++i)
        grays[i] = qRgb(i, i, i);
    out.setColorTable(grays);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *o = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            o[x] = uchar(grayOf(qRed(in[x]), qGreen(in[x]), qBlue(in[x])));
    }
    return out;
}

// Leaves the quantizer may hold while reading: more gives finish() a better choice, fewer keeps
// the tree shallow and the reading fast.
constexpr int WorkingColors = 2048;

QImage reducedPalette(const QImage &bitmap)
{
    const QImage src = asColors(bitmap);
    const int w = src.width(), h = src.height();

    Octree tree(MaxQuantizerColors, WorkingColors);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x)
            tree.add(in[x]);
    }
    tree.finish();
    const std::vector<QRgb> quantized = tree.colors();

    QList<QRgb> palette(PaletteSize, fixedColors()[0]);
    std::vector<int> entries;
    entries.reserve(PaletteSize);
    for (int i = 0; i < int(fixedColors().size()); ++i) {
        palette[fixedColorEntry(i)] = fixedColors()[i];
        entries.push_back(fixedColorEntry(i));
    }
    for (int i = 0; i < int(quantized.size()); ++i) {
        palette[FirstQuantizerEntry + i] = quantized[i];
        entries.push_back(FirstQuantizerEntry + i);
    }
    // Among equally near entries the earlier one in this order wins: the picture's own colours
    // before the fixed ones.
    std::stable_partition(entries.begin(), entries.end(),
                          [](int e) { return e >= FirstQuantizerEntry && e < PaletteSize - 10; });
    NearestEntry nearest(palette, entries);

    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(palette);
    const QRgb *colors = palette.constData();

    // Errors carried to the current and the next row, in sixteenths, three per pixel, with one
    // spare pixel at each end so the edges need no test.
    std::vector<int> carry((w + 2) * 3, 0);
    std::vector<int> below((w + 2) * 3, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *o = out.scanLine(y);
        const bool leftToRight = (y % 2) == 0;
        const int step = leftToRight ? 1 : -1;
        int x = leftToRight ? 0 : w - 1;
        for (int i = 0; i < w; ++i, x += step) {
            int *here = carry.data() + (x + 1) * 3;
            int *ahead = here + step * 3;
            int *down = below.data() + (x + 1) * 3;
            // Carried sums are rounded to the nearest whole step; >> floors negatives too.
            const int r = std::clamp(qRed(in[x]) + ((here[0] + 8) >> 4), 0, 255);
            const int g = std::clamp(qGreen(in[x]) + ((here[1] + 8) >> 4), 0, 255);
            const int b = std::clamp(qBlue(in[x]) + ((here[2] + 8) >> 4), 0, 255);
            const int index = nearest.find(r, g, b);
            o[x] = uchar(index);
            const QRgb chosen = colors[index];
            const int err[3] = {r - qRed(chosen), g - qGreen(chosen), b - qBlue(chosen)};
            for (int c = 0; c < 3; ++c) {
                ahead[c] += 7 * err[c];
                down[c - step * 3] += 3 * err[c];
                down[c] += 5 * err[c];
                down[c + step * 3] += err[c];
            }
        }
        std::swap(carry, below);
        std::fill(below.begin(), below.end(), 0);
    }
    return out;
}

} // namespace

QImage reducedIndexed(const QImage &bitmap, int mode)
{
    if (bitmap.isNull() || (mode != Palette256 && mode != Grayscale))
        return QImage();
    if (isIndexed(bitmap))
        return bitmap.convertToFormat(QImage::Format_Indexed8);
    return mode == Palette256 ? reducedPalette(bitmap) : reducedGray(bitmap);
}

void reduce(QImage &bitmap, int mode)
{
    if (bitmap.isNull() || isIndexed(bitmap) || (mode != Palette256 && mode != Grayscale))
        return;
    bitmap = reducedIndexed(bitmap, mode).convertToFormat(QImage::Format_RGB32);
}

} // namespace ColorReduction
