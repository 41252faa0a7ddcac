#pragma once

#include <QPlainTextEdit>

class CSourceHighlighter;

// The C source window's editor: a plain text editor without wrapping, with a right margin line,
// C highlighting and a short context menu; a TAB in an added line is stored as four spaces.
class CSourceEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CSourceEditor(QWidget *parent = nullptr);

    static constexpr int MarginColumn = 80;

    // Appends one line (TABs become four spaces).
    void addLine(const QString &line);
    // Appends many lines at once; faster than addLine for a whole generated text.
    void addLines(const QStringList &lines);
    QStringList lines() const;
    CSourceHighlighter *highlighter() const { return m_highlighter; }

signals:
    void mouseEntered();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Plain text only: a rich copy of a long text would be a second document.
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void highlightVisibleBlocks();

    CSourceHighlighter *m_highlighter = nullptr;
};
