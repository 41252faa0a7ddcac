// Feeds any bytes to the C source reader, decoded as a text file is: no input may crash it, hang
// it or make it hold more than the declared picture and the text, and its answers must agree.
#include "csource/CSourceReader.h"
#include "picture/RecentList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkResult(const CSourceReader::ReadResult &r)
{
    require(r.picture.size() == r.size, "the size reported is the picture's");
    require(r.size.width() <= CSourceReader::MaxSide && r.size.height() <= CSourceReader::MaxSide,
            "no picture above the largest side");
    require(!r.drawn() || r.picture.format() == QImage::Format_RGB32, "pictures are RGB32");
    require(r.pixelsSet >= 0 && r.pixelsSet <= qint64(r.size.width()) * r.size.height(),
            "no more pixels set than the picture has");
    require(r.drawn() || !r.message.isEmpty(), "drawing nothing is explained");
    require((r.end == CSourceReader::End::Complete) == (r.stopLine == 0), "a stop names its line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = RecentList::decodeText(bytes);

    const int paletteBytes = CSourceReader::paletteByteCount(text);
    require(paletteBytes >= 0, "a palette length is never negative");
    const CSourceReader::ReadResult chosen = CSourceReader::read(text);
    checkResult(chosen);
    require((chosen.reader == CSourceReader::Reader::Palette) == (paletteBytes != 0),
            "the palette reader runs exactly when palette bytes are declared");
    // The reader the choice did not take must cope with the same text.
    checkResult(chosen.reader == CSourceReader::Reader::Palette
                    ? CSourceReader::drawFromTrueColorText(text)
                    : CSourceReader::drawFromPaletteText(text));
    return 0;
}
