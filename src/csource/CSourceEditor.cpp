#include "csource/CSourceEditor.h"

#include "csource/CSourceGenerator.h"
#include "csource/CSourceHighlighter.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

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
}

void CSourceEditor::addLine(const QString &line)
{
    appendPlainText(CSourceGenerator::editorText({line}));
}

void CSourceEditor::addLines(const QStringList &lines)
{
    const QString text = CSourceGenerator::editorText(lines);
    if (document()->isEmpty())
        setPlainText(text);
    else
        appendPlainText(text);
}

QStringList CSourceEditor::lines() const
{
    QStringList out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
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
    menu.addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy)->setEnabled(selected);
    menu.addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut)->setEnabled(selected);
    menu.addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste)->setEnabled(canPaste());
    menu.addAction(QStringLiteral("Delete"), this, [this] { textCursor().removeSelectedText(); })
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

void CSourceEditor::enterEvent(QEnterEvent *event)
{
    QPlainTextEdit::enterEvent(event);
    emit mouseEntered();
}
