#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextLayout>

class QTextBlock;
class QTextDocument;

// Colours C source in the C source window: comments, numbers, keywords, preprocessor words,
// port registers, quoted text and operator symbols. Blocks are coloured when asked for (the
// editor asks for the ones it is about to paint), so a text of a few hundred thousand lines costs
// no more than the lines on screen; a change marks the changed blocks for colouring again.
class CSourceHighlighter : public QObject
{
    Q_OBJECT
public:
    explicit CSourceHighlighter(QTextDocument *document);

    QTextDocument *document() const { return m_document; }

    // Colours the blocks from first to last (both included) that are not coloured for their
    // current text yet.
    void highlightBlocks(const QTextBlock &first, const QTextBlock &last);
    // Colours every block again.
    void rehighlight();

    // The format a character at position column of line has (tests).
    QTextCharFormat formatAt(int block, int column) const;

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Whether the block starts inside a /* comment; brings the comment marks of the blocks
    // before it up to date.
    bool startsInComment(const QTextBlock &block);
    QList<QTextLayout::FormatRange> formatsFor(const QString &text, bool startsInComment,
                                               bool *endsInComment) const;

    struct Rule {
        QRegularExpression pattern;
        int format;
    };
    QTextDocument *m_document;
    QList<QTextCharFormat> m_formats;
    QList<Rule> m_rules;
    int m_comment = 0;
    // Blocks numbered below this hold a comment state that is true for the current text.
    int m_statesValidBefore = 0;
};
