// Feeds any bytes to the virtual display's stream reader, cut into pieces the input itself chooses,
// so frames and setup commands arrive split as a serial port hands them over. No input may crash
// it or make it hold more than the largest message; every byte is accounted for by one message;
// and without quiet spells the pieces must give exactly what the whole stream at once gives.
//
// Input: byte 0 (mod 64) is the count n of piece bytes that follow it; the rest is the stream.
// The piece bytes are used in turn, over and over: 0 is a quiet spell (idle()), 1..127 that many
// bytes, 128..255 (v - 127) * 64 bytes.
#include "FuzzSupport.h"
#include "display/DisplayFrame.h"
#include "display/DisplaySetup.h"
#include "display/VirtualDisplay.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

using Message = VirtualDisplay::Message;

bool sameMessage(const Message &a, const Message &b)
{
    return a.kind == b.kind && a.bytes == b.bytes && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.colours == b.colours && a.idx == b.idx &&
           a.org == b.org && a.wiretype == b.wiretype && a.brightness == b.brightness &&
           a.stacked == b.stacked && a.sizeApplied == b.sizeApplied;
}

// A display with a listener that checks each message as it is reported and keeps them all.
struct Watched {
    VirtualDisplay display;
    QList<Message> messages;
    QSize ledSize{VirtualDisplay::DefaultWidth, VirtualDisplay::DefaultHeight};
    int brightness = 100;

    Watched()
    {
        display.setListener([this](const Message &m) { check(m); });
    }

    void check(const Message &m)
    {
        require(m.bytes > 0, "a message takes bytes");
        switch (m.kind) {
        case Message::Setup:
            require(m.bytes == DisplaySetup::CommandSize, "a setup command is 13 bytes");
            require(m.sizeApplied == (m.width >= 1 && m.width <= VirtualDisplay::MaxSide &&
                                      m.height >= 1 && m.height <= VirtualDisplay::MaxSide),
                    "a setup's size is applied exactly when it is 1..MaxSide");
            if (m.sizeApplied)
                ledSize = QSize(m.width, m.height);
            brightness = m.brightness;
            break;
        case Message::TrueColorFrame:
        case Message::PaletteFrame: {
            require(m.width >= 1 && m.height >= 1 && m.width <= VirtualDisplay::MaxFrameSide &&
                        m.height <= VirtualDisplay::MaxFrameSide,
                    "a frame is 1..256 pixels a side");
            require(m.x >= -32768 && m.x <= 32767 && m.y >= -32768 && m.y <= 32767,
                    "a frame's position is a signed 16-bit value");
            const qsizetype pixels = qsizetype(m.width) * m.height;
            if (m.kind == Message::TrueColorFrame) {
                require(m.colours == 0, "a true-colour frame has no palette");
                require(m.bytes == DisplayFrame::HeaderSize + 3 * pixels,
                        "a true-colour frame is its header and three bytes a pixel");
            } else {
                require(m.colours >= 1 && m.colours <= pixels,
                        "a palette holds no more colours than pixels");
                require(m.bytes == DisplayFrame::HeaderSize + 3 * qsizetype(m.colours) + pixels,
                        "a palette frame is its header, palette and a byte a pixel");
            }
            break;
        }
        case Message::Skipped:
            break;
        }
        require(display.pixels().size() == ledSize, "the LEDs have the last size set");
        require(display.pixels().format() == QImage::Format_RGB32, "the LEDs are RGB32");
        require(display.brightness() == brightness, "the brightness is the last one set");
        messages << m;
    }

    void feed(const char *data, qsizetype size)
    {
        display.feed(data, size);
        require(display.pendingBytes() >= 0 &&
                    display.pendingBytes() < VirtualDisplay::MaxMessageBytes,
                "no more held than the largest message");
    }

    void idle()
    {
        display.idle();
        require(display.pendingBytes() == 0, "a quiet spell empties the buffer");
    }

    qsizetype bytesReported() const
    {
        qsizetype total = 0;
        for (const Message &m : messages)
            total += m.bytes;
        return total;
    }
};

qsizetype pieceLength(std::uint8_t v)
{
    return v < 128 ? qsizetype(v) : qsizetype(v - 127) * 64;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pieceCount = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::uint8_t *pieces = data + 1;
    const char *stream = reinterpret_cast<const char *>(data + 1 + pieceCount);
    const qsizetype streamSize = qsizetype(size - 1 - pieceCount);

    Watched split;
    bool quietSpells = false;
    qsizetype at = 0;
    std::size_t piece = 0;
    std::size_t idleInARow = 0;
    while (at < streamSize) {
        if (pieceCount == 0 || idleInARow == pieceCount) {
            split.feed(stream + at, streamSize - at);
            break;
        }
        const qsizetype length = pieceLength(pieces[piece]);
        piece = (piece + 1) % pieceCount;
        if (length == 0) {
            split.idle();
            quietSpells = true;
            ++idleInARow;
            continue;
        }
        idleInARow = 0;
        const qsizetype take = std::min(length, streamSize - at);
        split.feed(stream + at, take);
        at += take;
    }

    if (!quietSpells) {
        Watched whole;
        whole.feed(stream, streamSize);
        require(split.display.pendingBytes() == whole.display.pendingBytes(),
                "pieces leave as much waiting as the whole stream");
        require(split.messages.size() == whole.messages.size(),
                "pieces give as many messages as the whole stream");
        for (qsizetype i = 0; i < split.messages.size(); ++i)
            require(sameMessage(split.messages[i], whole.messages[i]),
                    "pieces give the messages of the whole stream");
        require(split.display.pixels() == whole.display.pixels(),
                "pieces give the pixels of the whole stream");
        whole.idle();
        require(whole.bytesReported() == streamSize, "every byte of the stream is reported");
    }
    split.idle();
    require(split.bytesReported() == streamSize, "every byte of the pieces is reported");
    return 0;
}
