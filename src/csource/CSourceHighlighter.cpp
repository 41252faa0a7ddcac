#include "csource/CSourceHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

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

} // namespace

CSourceHighlighter::CSourceHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    // Later rules win where they overlap: symbols first, then words, numbers, quotes, comments.
    QTextCharFormat symbols = colourFormat(QColor(0xFF, 0x00, 0xFF), true);
    symbols.setFontFamilies({QStringLiteral("Consolas"), QStringLiteral("Liberation Mono"),
                             QStringLiteral("DejaVu Sans Mono")});
    m_rules.append({QRegularExpression(QStringLiteral("[,;:.()\\[\\]=\\-*/^%&<>|!~]")), symbols});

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
    m_rules.append(
        {QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(wordAlternatives(keywords))),
         colourFormat(QColor(0xA6, 0x00, 0xA6))});
    m_rules.append({QRegularExpression(QStringLiteral("\\b(for|while)\\b")),
                    colourFormat(QColor(0xA6, 0x00, 0xA6), true)});
    QTextCharFormat preprocessor;
    preprocessor.setFontWeight(QFont::Bold);
    m_rules.append({QRegularExpression(QStringLiteral("^\\s*#\\s*[A-Za-z_]+")), preprocessor});
    m_rules.append({QRegularExpression(QStringLiteral("\\b(DDR|PIN|PORT)[A-H]\\b")),
                    colourFormat(QColor(0x00, 0x80, 0xFF), true)});
    m_rules.append({QRegularExpression(QStringLiteral(
                        "\\b(0[xX][0-9A-Fa-f]+|[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?[uUlLfF]*)\\b")),
                    colourFormat(QColor(0x59, 0x00, 0xB3))});
    m_rules.append(
        {QRegularExpression(QStringLiteral("\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'")),
         colourFormat(Qt::blue)});
    m_comment = colourFormat(QColor(0x00, 0x80, 0x40));
    m_rules.append({QRegularExpression(QStringLiteral("//[^\\n]*")), m_comment});
}

void CSourceHighlighter::highlightBlock(const QString &text)
{
    for (const Rule &rule : std::as_const(m_rules)) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }

    // Block comments may span lines: state 1 means the previous line ended inside one.
    setCurrentBlockState(0);
    int start = 0;
    if (previousBlockState() != 1) {
        const auto m = m_blockStart.match(text);
        start = m.hasMatch() ? int(m.capturedStart()) : -1;
    }
    while (start >= 0) {
        const auto end =
            m_blockEnd.match(text, start + (previousBlockState() == 1 && start == 0 ? 0 : 2));
        int length;
        if (!end.hasMatch()) {
            setCurrentBlockState(1);
            length = int(text.length()) - start;
        } else {
            length = int(end.capturedEnd()) - start;
        }
        setFormat(start, length, m_comment);
        const auto next = m_blockStart.match(text, start + length);
        start = next.hasMatch() ? int(next.capturedStart()) : -1;
    }
}

QTextCharFormat CSourceHighlighter::formatAt(int block, int column) const
{
    const QTextBlock b = document()->findBlockByNumber(block);
    for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
        if (column >= r.start && column < r.start + r.length)
            return r.format;
    }
    return QTextCharFormat();
}
