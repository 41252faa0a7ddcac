/*
 * Turns a TextStyle into a QFont sized in pixels, paints one line of text with it into an RGB32
 * bitmap, and cleans the platform's family names into the list offered to the user plus a family
 * to start with. render() builds its font through font(), so the size limits and the anti-aliasing
 * choice come from one place.
 */
#include "tools/TextRender.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace TextRender {

QFont font(const TextStyle &style, qreal dpi)
{
    // Written as a negated test so that a NaN resolution also falls back to DefaultDpi, along with
    // zero and negative values.
    if (!(dpi > 0))
        dpi = DefaultDpi;
    // For example, 12 points at 120 dpi give 12 * 120 / 72 = 20 pixels; a point size of 0 or less
    // counts as 1.
    const qreal pixels = std::max(1, style.pointSize) * dpi / 72.0;
    QFont f(style.family);
    f.setPixelSize(int(std::clamp<qreal>(std::round(pixels), 1, MaxPixelSize)));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setStyleStrategy(style.antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

QImage render(const QString &text, const TextStyle &style, qreal dpi, const QImage &background)
{
    const QFont f = font(style, dpi);
    const QFontMetrics metrics(f);
    const int textWidth = std::max(0, metrics.horizontalAdvance(text));
    // The extra pixel makes room for the text being drawn from x = 1; a longer text is cut at
    // MaxSide.
    const int width = std::min(textWidth + 1, MaxSide);
    // The lower bound of 1 keeps the image valid for a font whose ascent plus descent is 0.
    const int height = std::clamp(metrics.ascent() + metrics.descent(), 1, MaxSide);

    QImage bitmap(width, height, QImage::Format_RGB32);
    // White goes down first, so any part of the bitmap that a smaller background does not cover
    // stays white.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    if (style.transparent && !background.isNull())
        painter.drawImage(0, 0, background);
    painter.setRenderHint(QPainter::TextAntialiasing, style.antialiased);
    painter.setFont(f);
    painter.setPen(style.colour.isValid() ? style.colour : QColor(Qt::black));
    if (!text.isEmpty())
        painter.drawText(1, metrics.ascent(), text);
    painter.end();
    return bitmap;
}

QStringList familyList(const QStringList &families)
{
    // This matches a trailing bracketed group and the spaces around it, so "Courier [Adobe]"
    // becomes "Courier".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    QStringList list;
    QSet<QString> seen;
    for (QString family : families) {
        family.remove(foundry);
        family = family.trimmed();
        if (family.isEmpty())
            continue;
        // The case-folded key makes "arial" and "Arial" one entry, and the spelling seen first is
        // the one kept.
        const QString key = family.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        list.append(family);
    }
    // A stable sort keeps the input order of names that compare equal when case is ignored.
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

QString preferredFamily(const QStringList &list, const QString &sansSerif)
{
    for (const QString &wanted :
         {QStringLiteral("Trebuchet MS"), QStringLiteral("Arial"), sansSerif}) {
        // An empty sansSerif is skipped so that it cannot match anything.
        if (wanted.isEmpty())
            continue;
        for (const QString &family : list)
            if (family.compare(wanted, Qt::CaseInsensitive) == 0)
                return family;
    }
    return list.isEmpty() ? QString() : list.first();
}

QString systemSansSerifFamily()
{
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    // The generic "sans-serif" name, together with the style hint, lets the platform resolve a
    // family, and QFontInfo reports which one it chose.
    f.setFamilies({QStringLiteral("sans-serif")});
    return QFontInfo(f).family();
}

QStringList installedFamilies()
{
    return familyList(QFontDatabase::families());
}

} // namespace TextRender
