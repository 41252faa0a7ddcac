#include "csource/CSourceHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QVarLengthArray>

namespace {

// What a block's user state records, bit by bit. A block that was never looked at has -1.
enum BlockState : int {
    EndsInComment = 1,        // the block ends inside a /* comment
    Highlighted = 2,          // its colours belong to its current text...
    HighlightedInComment = 4, // ...and were made for a start inside a /* comment
};

bool endsInComment(int state)
{
    return state >= 0 && (state & EndsInComment);
}

QTextCharFormat colourFormat(const QColor &colour, bool bold = false)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    return f;
}

QString wordAlternatives(const QStringList &words)
{
    QStringList escaped;
    for (const QString &w : words)
        escaped << QRegularExpression::escape(w);
    return escaped.join(QLatin1Char('|'));
}

// Finds the /* */ comments of one line, calling onComment(start, length) for each, and says
// whether the line ends inside one. A line that starts inside a comment may close it with its
// first two characters; otherwise "/*/" does not close the comment it opens.
template <typename OnComment>
bool scanBlockComments(QStringView text, bool startsInside, OnComment onComment)
{
    bool endsInside = false;
    qsizetype start = startsInside ? 0 : text.indexOf(u"/*");
    while (start >= 0) {
        const qsizetype end = text.indexOf(u"*/", start + (startsInside && start == 0 ? 0 : 2));
        qsizetype length;
        if (end < 0) {
            endsInside = true;
            length = text.size() - start;
        } else {
            length = end + 2 - start;
        }
        onComment(start, length);
        start = text.indexOf(u"/*", start + length);
    }
    return endsInside;
}

} // namespace

CSourceHighlighter::CSourceHighlighter(QTextDocument *document)
    : QObject(document), m_document(document)
{
    const auto addRule = [this](const QString &pattern, const QTextCharFormat &format) {
        m_rules.append({QRegularExpression(pattern), int(m_formats.size())});
        m_formats.append(format);
    };

    // Later rules win where they overlap: symbols first, then words, numbers, quotes, comments.
    QTextCharFormat symbols = colourFormat(QColor(0xFF, 0x00, 0xFF), true);
    symbols.setFontFamilies({QStringLiteral("Consolas"), QStringLiteral("Liberation Mono"),
                             QStringLiteral("DejaVu Sans Mono")});
    addRule(QStringLiteral("[,;:.()\\[\\]=\\-*/^%&<>|!~]"), symbols);

    const QStringList keywords = {"bool",          "break",         "case",      "char",
                                  "const",         "continue",      "default",   "do",
                                  "double",        "else",          "enum",      "extern",
                                  "false",         "float",         "goto",      "if",
                                  "inline",        "int",           "long",      "return",
                                  "short",         "static",        "struct",    "switch",
                                  "true",          "void",          "volatile",  "uint8_t",
                                  "int8_t",        "uint16_t",      "int16_t",   "uint32_t",
                                  "int32_t",       "uint64_t",      "int64_t",   "PROGMEM",
                                  "PSTR",          "_delay_ms",     "_delay_us", "sei",
                                  "cli",           "memcpy_P",      "sprintf_P", "strlen_P",
                                  "pgm_read_byte", "pgm_read_word", "sizeof",    "unsigned",
                                  "signed"};
    addRule(QStringLiteral("\\b(%1)\\b").arg(wordAlternatives(keywords)),
            colourFormat(QColor(0xA6, 0x00, 0xA6)));
    addRule(QStringLiteral("\\b(for|while)\\b"), colourFormat(QColor(0xA6, 0x00, 0xA6), true));
    QTextCharFormat preprocessor;
    preprocessor.setFontWeight(QFont::Bold);
    addRule(QStringLiteral("^\\s*#\\s*[A-Za-z_]+"), preprocessor);
    addRule(QStringLiteral("\\b(DDR|PIN|PORT)[A-H]\\b"),
            colourFormat(QColor(0x00, 0x80, 0xFF), true));
    addRule(
        QStringLiteral("\\b(0[xX][0-9A-Fa-f]+|[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?[uUlLfF]*)\\b"),
        colourFormat(QColor(0x59, 0x00, 0xB3)));
    addRule(QStringLiteral("\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'"), colourFormat(Qt::blue));
    m_comment = int(m_formats.size());
    addRule(QStringLiteral("//[^\\n]*"), colourFormat(QColor(0x00, 0x80, 0x40)));

    connect(document, &QTextDocument::contentsChange, this, &CSourceHighlighter::onContentsChange);
}

void CSourceHighlighter::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return;
    m_statesValidBefore = qMin(m_statesValidBefore, block.blockNumber());
    // The changed blocks need new colours. Blocks after them keep theirs until they are shown;
    // then a start state that no longer matches theirs makes them coloured again.
    const QTextBlock last = m_document->findBlock(position + charsAdded);
    for (; block.isValid(); block = block.next()) {
        const int state = block.userState();
        if (state >= 0 && (state & Highlighted))
            block.setUserState(state & EndsInComment);
        if (block == last)
            break;
    }
}

bool CSourceHighlighter::startsInComment(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number <= 0)
        return false;
    if (m_statesValidBefore < number) {
        // Only the comment marks matter here, so the lines in between are scanned, not coloured.
        QTextBlock b = m_document->findBlockByNumber(m_statesValidBefore);
        bool inComment = endsInComment(b.previous().userState());
        const auto mark = [&inComment](QTextBlock &line, QStringView text) {
            inComment = scanBlockComments(text, inComment, [](qsizetype, qsizetype) {});
            const int state = line.userState();
            line.setUserState((state < 0 ? 0 : state & ~EndsInComment) |
                              (inComment ? EndsInComment : 0));
        };
        const int count = number - m_statesValidBefore;
        if (count > 1000 && count > m_document->blockCount() / 4) {
            // A long stretch, as when the view jumps to the end of a long text: one copy of the
            // whole text costs a third of one copy per line. Its positions are the document's.
            const QString all = m_document->toRawText();
            qsizetype lineStart = b.position();
            for (int i = 0; i < count && b.isValid(); ++i, b = b.next()) {
                const qsizetype length = b.length() - 1;
                mark(b, QStringView(all).sliced(lineStart, length));
                lineStart += length + 1;
            }
        } else {
            for (int i = 0; i < count && b.isValid(); ++i, b = b.next())
                mark(b, b.text());
        }
        m_statesValidBefore = number;
    }
    return endsInComment(block.previous().userState());
}

QList<QTextLayout::FormatRange>
CSourceHighlighter::formatsFor(const QString &text, bool startsInComment, bool *endsInComment) const
{
    // The format of every character as an index into m_formats; -1 for none.
    QVarLengthArray<qint8, 256> formatOf(text.size());
    std::fill(formatOf.begin(), formatOf.end(), qint8(-1));
    const auto paint = [&formatOf](qsizetype start, qsizetype length, int format) {
        std::fill(formatOf.begin() + start, formatOf.begin() + start + length, qint8(format));
    };
    for (const Rule &rule : m_rules) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            paint(m.capturedStart(), m.capturedLength(), rule.format);
        }
    }
    *endsInComment =
        scanBlockComments(text, startsInComment, [&](qsizetype start, qsizetype length) {
            paint(start, length, m_comment);
        });

    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype i = 0; i < formatOf.size();) {
        const qint8 format = formatOf[i];
        const qsizetype start = i;
        while (i < formatOf.size() && formatOf[i] == format)
            ++i;
        if (format >= 0)
            ranges.append({int(start), int(i - start), m_formats.at(format)});
    }
    return ranges;
}

void CSourceHighlighter::highlightBlocks(const QTextBlock &first, const QTextBlock &last)
{
    int changedFrom = -1;
    int changedTo = -1;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const bool inComment = startsInComment(block);
        const int wanted = Highlighted | (inComment ? HighlightedInComment : 0);
        const int state = block.userState();
        if (state < 0 || (state & (Highlighted | HighlightedInComment)) != wanted) {
            bool endsInside = false;
            QList<QTextLayout::FormatRange> ranges =
                formatsFor(block.text(), inComment, &endsInside);

            // Text being composed by an input method keeps the formats the editor gave it; the
            // colours around it move by its length.
            QTextLayout *layout = block.layout();
            const int preeditStart = layout->preeditAreaPosition();
            const int preeditLength = int(layout->preeditAreaText().size());
            if (preeditLength > 0) {
                for (QTextLayout::FormatRange &r : ranges) {
                    if (r.start >= preeditStart)
                        r.start += preeditLength;
                    else if (r.start + r.length >= preeditStart)
                        r.length += preeditLength;
                }
                for (const QTextLayout::FormatRange &r : layout->formats()) {
                    if (r.start >= preeditStart &&
                        r.start + r.length <= preeditStart + preeditLength)
                        ranges.append(r);
                }
            }
            layout->setFormats(ranges);

            block.setUserState(wanted | (endsInside ? EndsInComment : 0));
            if (block.blockNumber() == m_statesValidBefore)
                ++m_statesValidBefore;
            if (changedFrom < 0)
                changedFrom = block.position();
            changedTo = block.position() + block.length();
        }
        if (block == last)
            break;
    }
    // New formats change the glyphs: the layout lays these blocks out again and repaints them.
    if (changedFrom >= 0)
        m_document->markContentsDirty(changedFrom, changedTo - changedFrom);
}

void CSourceHighlighter::rehighlight()
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        block.setUserState(-1);
    m_statesValidBefore = 0;
    highlightBlocks(m_document->begin(), m_document->lastBlock());
}

QTextCharFormat CSourceHighlighter::formatAt(int block, int column) const
{
    const QTextBlock b = m_document->findBlockByNumber(block);
    for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
        if (column >= r.start && column < r.start + r.length)
            return r.format;
    }
    return QTextCharFormat();
}
