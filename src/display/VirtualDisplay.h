#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// The display controller's side of the link, without the port: reads the byte stream, keeps the
// LEDs' pixels and draws them, so pixlorn-cli virtual-display and the tests share one peer.
class VirtualDisplay
{
public:
    // Size of the LEDs until the first setup command, and the largest a setup command may set.
    static constexpr int DefaultWidth = 16;
    static constexpr int DefaultHeight = 16;
    static constexpr int MaxSide = 1024;
    // Largest frame accepted: a 256 x 256 true-colour picture, the source size the send path
    // allows. Anything claiming more is not a frame, so the buffer never holds more than this.
    static constexpr int MaxFrameSide = 256;
    static constexpr qsizetype MaxMessageBytes = 12 + 3 * qsizetype(MaxFrameSide) * MaxFrameSide;

    // One thing recognised in the stream, as the display reports it.
    struct Message {
        enum Kind {
            Setup,
            TrueColorFrame,
            PaletteFrame,
            Skipped, // bytes dropped while looking for the next message
        };
        Kind kind = Skipped;
        qsizetype bytes = 0;
        // Frames: position and size; setup: the display's size.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int colours = 0; // palette frames: entries in the palette
        // Setup only.
        int idx = 0;
        int org = 0;
        int wiretype = 0;
        int brightness = 0;
        bool stacked = false;
        bool sizeApplied = true; // false when the setup's size was beyond MaxSide or zero

        // The line pixlorn-cli prints for it.
        QString describe() const;
    };

    using Listener = std::function<void(const Message &)>;

    VirtualDisplay();

    // Called for each message as it is recognised, before the next byte is looked at. The pixels
    // and brightness are those the message left; a Skipped report comes before the message after
    // the dropped bytes changes anything.
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Takes the next bytes of the stream.
    void feed(const char *data, qsizetype size);
    void feed(const QByteArray &bytes) { feed(bytes.constData(), bytes.size()); }

    // The stream has been quiet: a message still waiting for bytes is taken to be a false start,
    // so its first byte is dropped and the rest looked at again.
    void idle();

    // The LEDs, one pixel each, Format_RGB32.
    const QImage &pixels() const { return m_pixels; }
    // Brightness of the last setup command; 100 until one arrives.
    int brightness() const { return m_brightness; }
    // Bytes held for a message not yet complete.
    qsizetype pendingBytes() const { return m_buffer.size() - m_start; }

    // scale 1: pixels() exactly. scale N > 1: each LED an N x N cell on black holding a round dot
    // whose intensity follows the brightness.
    QImage rendered(int scale) const;

    // Writes rendered(scale) as PNG through a temporary file, so a reader never sees half of it.
    bool writePng(const QString &path, int scale, QString *error = nullptr) const;

private:
    enum class Verdict { Wait, Drop, Taken };
    Verdict tryMessage();
    void parse();
    void flushSkipped();
    void emitMessage(const Message &m);
    void drawTrueColor(const uchar *frame, int x, int y, int w, int h);
    void drawPalette(const uchar *frame, int x, int y, int w, int h, int colours);

    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_skipped = 0;
    QImage m_pixels;
    int m_brightness = 100;
    Listener m_listener;
};
