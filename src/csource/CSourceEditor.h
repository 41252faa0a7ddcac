#pragma once

#include <QPlainTextEdit>
#include <QTimer>

class CSourceHighlighter;

// The C source window's editor: a plain text editor without wrapping, with a right margin line,
// C highlighting and a short context menu; a TAB in an added line is stored as four spaces.
// A long text (a large picture's array has hundreds of thousands of lines) shows its first lines
// at once and loads the rest in steps between events: the window paints, scrolls and copies
// while the text grows, and only editing waits for the whole of it.
class CSourceEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CSourceEditor(QWidget *parent = nullptr);

    static constexpr int MarginColumn = 80;
    // Lines shown at once and loaded in each later step of a long text.
    static constexpr int LinesPerStep = 8192;

    // The whole text, also the part still loading. Hides QPlainTextEdit::toPlainText.
    QString toPlainText() const;
    bool isLoading() const { return m_loading; }
    // Loads what is left of a long text now.
    void finishLoading();

    // Appends one line (TABs become four spaces).
    void addLine(const QString &line);
    // Appends many lines at once; faster than addLine for a whole generated text.
    void addLines(const QStringList &lines);
    QStringList lines() const;
    CSourceHighlighter *highlighter() const { return m_highlighter; }

public slots:
    // Replaces the text; a long one loads in steps. Hides QPlainTextEdit::setPlainText, which
    // loads every line before it returns.
    void setPlainText(const QString &text);

signals:
    void mouseEntered();
    // The last step of a long text is in.
    void loadingFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Plain text only: a rich copy of a long text would be a second document.
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    void highlightVisibleBlocks();
    void loadNextLines();
    void stopLoading();
    void onContentsChange();
    void restoreEditing();

    CSourceHighlighter *m_highlighter = nullptr;

    // The long text being loaded, and where the part still to come starts (at a line feed).
    QString m_loadingText;
    qsizetype m_loadedTo = 0;
    bool m_loading = false;
    bool m_appending = false;
    QTimer m_loadTimer;
    // Loads are numbered, so that a late restore of an earlier one leaves the current alone.
    int m_loadNumber = 0;
    // Editing and undo as they were before the load; restored once it ends.
    bool m_editingToRestore = false;
    bool m_readOnlyBeforeLoading = false;
    Qt::TextInteractionFlags m_flagsBeforeLoading;
    bool m_undoBeforeLoading = true;
};
