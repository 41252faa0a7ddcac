#include "csource/CSourceEditor.h"

#include "csource/CSourceGenerator.h"
#include "csource/CSourceHighlighter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

namespace {

// Where the line feed ending `lines` lines from `from` on is; -1 when the text ends before.
qsizetype endOfLines(const QString &text, qsizetype from, int lines)
{
    qsizetype at = from - 1;
    for (int i = 0; i < lines; ++i) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

} // namespace

CSourceEditor::CSourceEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    QFont f;
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    setFont(f);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabStopDistance(QFontMetricsF(f).horizontalAdvance(QLatin1Char(' ')) * 4);
    m_highlighter = new CSourceHighlighter(document());

    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &CSourceEditor::loadNextLines);
    connect(document(), &QTextDocument::contentsChange, this, &CSourceEditor::onContentsChange);
}

void CSourceEditor::setPlainText(const QString &text)
{
    stopLoading();
    restoreEditing();
    const qsizetype firstPart = endOfLines(text, 0, LinesPerStep);
    if (firstPart < 0) {
        QPlainTextEdit::setPlainText(text);
        return;
    }
    QPlainTextEdit::setPlainText(QString::fromRawData(text.constData(), firstPart));

    m_loadingText = text;
    m_loadedTo = firstPart;
    m_loading = true;
    ++m_loadNumber;
    // The steps go to the end of the text: no edits in between, and nothing to undo.
    m_editingToRestore = true;
    m_readOnlyBeforeLoading = isReadOnly();
    m_flagsBeforeLoading = textInteractionFlags();
    m_undoBeforeLoading = document()->isUndoRedoEnabled();
    setReadOnly(true); // which also keeps input methods out
    document()->setUndoRedoEnabled(false);
    m_loadTimer.start();
}

QString CSourceEditor::toPlainText() const
{
    QString text = QPlainTextEdit::toPlainText();
    if (m_loading)
        text += QStringView(m_loadingText).sliced(m_loadedTo);
    return text;
}

void CSourceEditor::finishLoading()
{
    while (m_loading)
        loadNextLines();
}

void CSourceEditor::loadNextLines()
{
    if (!m_loading)
        return;
    qsizetype end = endOfLines(m_loadingText, m_loadedTo + 1, LinesPerStep);
    if (end < 0)
        end = m_loadingText.size();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    m_appending = true;
    // The step's lines as they lie in the text, not copied first.
    cursor.insertText(
        QString::fromRawData(m_loadingText.constData() + m_loadedTo, end - m_loadedTo));
    m_appending = false;
    m_loadedTo = end;
    if (m_loadedTo == m_loadingText.size()) {
        stopLoading();
        restoreEditing();
        document()->setModified(false);
        emit loadingFinished();
    }
}

void CSourceEditor::stopLoading()
{
    m_loading = false;
    m_loadTimer.stop();
    m_loadingText.clear();
}

void CSourceEditor::onContentsChange()
{
    if (!m_loading || m_appending)
        return;
    // Someone else changed the text (cleared it, say): the rest of the old one stays out. Editing
    // comes back once the change is done, not in the middle of it.
    stopLoading();
    QTimer::singleShot(0, this, [this, load = m_loadNumber] {
        if (load == m_loadNumber)
            restoreEditing();
    });
}

void CSourceEditor::restoreEditing()
{
    if (!m_editingToRestore)
        return;
    m_editingToRestore = false;
    setReadOnly(m_readOnlyBeforeLoading);
    setTextInteractionFlags(m_flagsBeforeLoading);
    document()->setUndoRedoEnabled(m_undoBeforeLoading);
}

void CSourceEditor::addLine(const QString &line)
{
    finishLoading();
    appendPlainText(CSourceGenerator::editorText({line}));
}

void CSourceEditor::addLines(const QStringList &lines)
{
    const QString text = CSourceGenerator::editorText(lines);
    if (document()->isEmpty() && !m_loading) {
        setPlainText(text);
    } else {
        finishLoading();
        appendPlainText(text);
    }
}

QStringList CSourceEditor::lines() const
{
    QStringList out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    if (m_loading) // the part to come starts with the line feed after the last line in
        out << QStringView(m_loadingText).sliced(m_loadedTo + 1).toString().split(u'\n');
    return out;
}

void CSourceEditor::highlightVisibleBlocks()
{
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid())
        return;
    // Every block in view, not only the part being repainted: an edit above may have opened or
    // closed a /* comment that the lines below it must show.
    const qreal bottom = viewport()->height();
    qreal top = blockBoundingGeometry(first).translated(contentOffset()).top();
    QTextBlock last = first;
    for (QTextBlock b = first; b.isValid() && top <= bottom; b = b.next()) {
        last = b;
        top += blockBoundingRect(b).height();
    }
    m_highlighter->highlightBlocks(first, last);
}

void CSourceEditor::paintEvent(QPaintEvent *event)
{
    highlightVisibleBlocks();
    QPlainTextEdit::paintEvent(event);
    // The right margin line, at the column where long lines start to need scrolling.
    QPainter p(viewport());
    p.setPen(QColor(0xE2, 0xE2, 0xE2));
    const qreal x =
        QFontMetricsF(font()).horizontalAdvance(QString(MarginColumn, QLatin1Char('x'))) +
        contentOffset().x() + document()->documentMargin();
    p.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
}

QMimeData *CSourceEditor::createMimeDataFromSelection() const
{
    QString text = textCursor().selectedText();
    // The selection separates lines as the document does; the clipboard wants line feeds.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

void CSourceEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Undo"), this, &QPlainTextEdit::undo)
        ->setEnabled(document()->isUndoAvailable());
    menu.addAction(QStringLiteral("Redo"), this, &QPlainTextEdit::redo)
        ->setEnabled(document()->isRedoAvailable());
    menu.addSeparator();
    const bool selected = textCursor().hasSelection();
    const bool editable = !isReadOnly();
    menu.addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy)->setEnabled(selected);
    menu.addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut)
        ->setEnabled(selected && editable);
    menu.addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste)
        ->setEnabled(canPaste() && editable);
    menu.addAction(QStringLiteral("Delete"), this, [this] { textCursor().removeSelectedText(); })
        ->setEnabled(selected && editable);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, [this] {
        finishLoading();
        selectAll();
    });
    menu.exec(event->globalPos());
}

void CSourceEditor::keyPressEvent(QKeyEvent *event)
{
    // The keys that reach to the end of the text take the whole of it.
    if (m_loading &&
        (event == QKeySequence::SelectAll || event == QKeySequence::MoveToEndOfDocument ||
         event == QKeySequence::SelectEndOfDocument))
        finishLoading();
    QPlainTextEdit::keyPressEvent(event);
}

void CSourceEditor::enterEvent(QEnterEvent *event)
{
    QPlainTextEdit::enterEvent(event);
    emit mouseEntered();
}
