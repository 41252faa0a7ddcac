#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours C source in the C source window: comments, numbers, keywords, preprocessor words,
// port registers, quoted text and operator symbols.
class CSourceHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit CSourceHighlighter(QTextDocument *document);

    // The format a character at position column of line would get (tests).
    QTextCharFormat formatAt(int block, int column) const;

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> m_rules;
    QTextCharFormat m_comment;
    QRegularExpression m_blockStart{QStringLiteral("/\\*")};
    QRegularExpression m_blockEnd{QStringLiteral("\\*/")};
};
