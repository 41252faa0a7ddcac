/*
 * Turns a list of display frames with their pauses into C source text for an AVR build. generate
 * derives one identifier from the name and uses it as the prefix of every symbol. It writes one
 * PROGMEM byte array per frame, then three parallel tables of frame pointers, lengths and pauses,
 * and finally a frame count. hexBytes formats the bytes for one line of an array. Lines are
 * collected in a list and joined once at the end, so the result is a single block of UTF-8 bytes.
 */
#include "movie/MovieCSource.h"

#include "csource/CSourceGenerator.h"

namespace MovieCSource {

namespace {

// Values per line in the frame arrays.
constexpr int ValuesPerLine = 16;

// Formats bytes[from] up to bytes[from + count - 1] as upper-case two-digit hex literals separated
// by ", ". For example, 0x0a and 0xff give "0x0A, 0xFF". The caller keeps the range inside bytes,
// and no trailing comma is written here.
QString hexBytes(const QByteArray &bytes, int from, int count)
{
    QString line;
    for (int i = from; i < from + count; ++i) {
        if (i > from)
            line += QStringLiteral(", ");
        // The uchar cast keeps bytes above 0x7F positive, so 0xFF prints as FF rather than as a
        // negative number.
        line += QStringLiteral("0x") +
                QString::number(uchar(bytes[i]), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return line;
}

} // namespace

QByteArray generate(const QList<Frame> &frames, const QString &name)
{
    QString id = CSourceGenerator::validIdentifier(name);
    // When the name yields no identifier, the fixed prefix movie is used, so every emitted symbol
    // still starts with a valid name.
    if (id.isEmpty())
        id = QStringLiteral("movie");
    const int n = int(frames.size());
    QStringList lines;
    lines << QStringLiteral("// %1: %2 frames of a Pixlorn movie. Each frame is a display frame as "
                            "the editor sends it;")
                 .arg(id)
                 .arg(n)
          << QStringLiteral("// play it by sending %1_frames[i] (%1_lengths[i] bytes) and waiting "
                            "%1_pauses_ms[i], for i from 0 to %1_count - 1.")
                 .arg(id)
          << QStringLiteral("#include <stdint.h>") << QStringLiteral("#include <avr/pgmspace.h>")
          << QString();
    for (int f = 0; f < n; ++f) {
        const QByteArray &bytes = frames[f].bytes;
        // An empty frame still gets a one-element array holding 0x00, because C allows no array of
        // size zero. Its entry in the lengths table stays 0.
        lines << QStringLiteral("const uint8_t %1_frame_%2[%3] PROGMEM = {")
                     .arg(id)
                     .arg(f)
                     .arg(qMax<qsizetype>(1, bytes.size()));
        if (bytes.isEmpty())
            lines << QStringLiteral("\t0x00");
        // Each output row holds at most ValuesPerLine values, and every row except the last ends
        // with a comma. A 40-byte frame gives rows of 16, 16 and 8 values, with commas after the
        // first two.
        for (int i = 0; i < bytes.size(); i += ValuesPerLine) {
            const int count = int(qMin<qsizetype>(ValuesPerLine, bytes.size() - i));
            lines << QStringLiteral("\t") + hexBytes(bytes, i, count) +
                         (i + count < bytes.size() ? QStringLiteral(",") : QString());
        }
        lines << QStringLiteral("};") << QString();
    }
    // The three tables each have n elements, so they are written only when there is at least one
    // frame. With no frames only the count line, set to 0, is emitted.
    if (n > 0) {
        QStringList pointers, lengths, pauses;
        for (int f = 0; f < n; ++f) {
            pointers << QStringLiteral("%1_frame_%2").arg(id).arg(f);
            lengths << QString::number(frames[f].bytes.size());
            pauses << QString::number(frames[f].pauseMs);
        }
        lines << QStringLiteral("const uint8_t *const %1_frames[%2] PROGMEM = {%3};")
                     .arg(id)
                     .arg(n)
                     .arg(pointers.join(QStringLiteral(", ")))
              << QStringLiteral("const uint32_t %1_lengths[%2] PROGMEM = {%3};")
                     .arg(id)
                     .arg(n)
                     .arg(lengths.join(QStringLiteral(", ")))
              << QStringLiteral("const uint16_t %1_pauses_ms[%2] PROGMEM = {%3};")
                     .arg(id)
                     .arg(n)
                     .arg(pauses.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("const uint16_t %1_count = %2;").arg(id).arg(n) << QString();
    // The trailing empty entry added with the count line makes the text end with CR LF.
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace MovieCSource
