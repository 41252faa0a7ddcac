// Protects the C source editor with the long texts of large pictures: the text loads in steps,
// whole and in order, and is given whole while it loads; it cannot be edited until it is in,
// then edits and undo work as after any new text; Select All and changes made while it loads;
// the lines in view are coloured and lines never shown are not, lines scrolled into view get
// their colours, /* comments opened far above colour the lines below them, edits recolour the
// lines in view, and Select All + Copy gives back the whole text as plain text.
#include "TestPictures.h"
#include "csource/CSourceEditor.h"
#include "csource/CSourceGenerator.h"
#include "csource/CSourceHighlighter.h"

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

const QColor CommentColour(0x00, 0x80, 0x40);
const QColor NumberColour(0x59, 0x00, 0xB3);
const QColor KeywordColour(0xA6, 0x00, 0xA6);

// The true-colour text of a 400 x 300 picture: about 30000 lines.
QString longText()
{
    static const QString text = CSourceGenerator::generateEditorText(
        TestPictures::randomPicture(400, 300, 64, 77), CSourceGenerator::Mode::TrueColor,
        QStringLiteral("picture"));
    return text;
}

// The long text with `inserted` lines put in before its line 200.
QString longTextWith(const QStringList &inserted)
{
    QStringList lines = longText().split(QLatin1Char('\n'));
    for (int i = 0; i < inserted.size(); ++i)
        lines.insert(200 + i, inserted.at(i));
    return lines.join(QLatin1Char('\n'));
}

bool coloured(const QTextBlock &block)
{
    return !block.layout()->formats().isEmpty();
}

QColor colourAt(CSourceEditor &editor, int block, int column)
{
    return editor.highlighter()->formatAt(block, column).foreground().color();
}

// The blocks in the viewport, top to bottom.
QList<QTextBlock> blocksInView(CSourceEditor &editor)
{
    const QTextBlock last =
        editor.cursorForPosition(QPoint(0, editor.viewport()->height() - 1)).block();
    QList<QTextBlock> out;
    for (QTextBlock b = editor.cursorForPosition(QPoint(0, 0)).block(); b.isValid(); b = b.next()) {
        out << b;
        if (b == last)
            break;
    }
    return out;
}

bool allColoured(const QList<QTextBlock> &blocks)
{
    return !blocks.isEmpty() && std::all_of(blocks.begin(), blocks.end(), [](const QTextBlock &b) {
        return b.length() <= 1 || coloured(b);
    });
}

} // namespace

class TestCsourceEditor : public QObject
{
    Q_OBJECT

private:
    // An editor of the C source window's size, shown and painted with the whole text.
    void showWith(CSourceEditor &editor, const QString &text)
    {
        editor.resize(640, 330);
        editor.setPlainText(text);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isLoading(), 10000);
        QTRY_VERIFY(allColoured(blocksInView(editor)));
    }

    void scrollTo(CSourceEditor &editor, int value)
    {
        editor.verticalScrollBar()->setValue(value);
        QTRY_VERIFY(allColoured(blocksInView(editor)));
    }

private slots:
    void longTextLoadsInSteps()
    {
        CSourceEditor editor;
        QSignalSpy finished(&editor, &CSourceEditor::loadingFinished);
        editor.setPlainText(longText());
        QVERIFY(editor.isLoading());
        QCOMPARE(editor.document()->blockCount(), CSourceEditor::LinesPerStep);
        QCOMPARE(editor.toPlainText(), longText());
        QCOMPARE(editor.lines(), longText().split(u'\n'));

        // Typing waits for the whole text.
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(editor.isReadOnly());
        QTest::keyClicks(&editor, QStringLiteral("x"));
        QCOMPARE(editor.toPlainText(), longText());

        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(editor.document()->toPlainText(), longText());
        QCOMPARE(editor.toPlainText(), longText());
        QVERIFY(!editor.isReadOnly());
        QVERIFY(!editor.document()->isModified());
        QVERIFY(!editor.document()->isUndoAvailable());

        // Then the text is edited and undone as any other.
        QTest::keyClicks(&editor, QStringLiteral("x"));
        QCOMPARE(editor.toPlainText(), u'x' + longText());
        QVERIFY(editor.document()->isUndoAvailable());
        editor.undo();
        QCOMPARE(editor.toPlainText(), longText());
    }

    void changesWhileLoading_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("expected");
        enum { Clear, NewText, ClearAndNewText, AddedLine, SelectAll, EndOfText };
        QTest::newRow("clear") << int(Clear) << QString();
        QTest::newRow("clear, then a new long text")
            << int(ClearAndNewText) << longTextWith({QStringLiteral("x")});
        QTest::newRow("a new short text") << int(NewText) << QStringLiteral("int a;");
        QTest::newRow("a new long text") << int(NewText) << longTextWith({QStringLiteral("x")});
        QTest::newRow("a line added") << int(AddedLine) << longText() + QStringLiteral("\n    x");
        QTest::newRow("Select All") << int(SelectAll) << longText();
        QTest::newRow("Ctrl+End") << int(EndOfText) << longText();
    }

    void changesWhileLoading()
    {
        QFETCH(int, change);
        QFETCH(QString, expected);
        enum { Clear, NewText, ClearAndNewText, AddedLine, SelectAll, EndOfText };

        CSourceEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        bool editableWhileLoading = false;
        connect(editor.document(), &QTextDocument::blockCountChanged, &editor,
                [&] { editableWhileLoading |= editor.isLoading() && !editor.isReadOnly(); });
        editor.setPlainText(longText());
        QVERIFY(editor.isLoading());
        switch (change) {
        case Clear:
            editor.clear();
            break;
        case NewText:
            editor.setPlainText(expected);
            break;
        case ClearAndNewText: // as the main window gives the editor a new picture's text
            editor.clear();
            editor.setPlainText(expected);
            break;
        case AddedLine:
            editor.addLine(QStringLiteral("\tx"));
            break;
        case SelectAll:
            QTest::keySequence(&editor, QKeySequence::SelectAll);
            QCOMPARE(editor.textCursor().selectedText().size(), longText().size());
            break;
        case EndOfText:
            QTest::keySequence(&editor, QKeySequence::MoveToEndOfDocument);
            QCOMPARE(editor.textCursor().position(), longText().size());
            break;
        }
        // Whatever the change, once everything is in the text is what it made and is editable.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isLoading() && !editor.isReadOnly(), 10000);
        QCOMPARE(editor.document()->toPlainText(), expected);
        QVERIFY(editor.document()->isUndoRedoEnabled());
        QVERIFY(!editableWhileLoading);
    }

    void longTextColoursOnlyTheLinesShown()
    {
        CSourceEditor editor;
        showWith(editor, longText());
        QTextDocument *doc = editor.document();
        QCOMPARE(doc->toPlainText(), longText());
        QVERIFY(doc->blockCount() > 29000);

        QCOMPARE(colourAt(editor, 0, 0), CommentColour);   // "// Rozdzielczość ..."
        QCOMPARE(colourAt(editor, 4, 6), NumberColour);    // "    0x.."
        QVERIFY(!coloured(doc->findBlockByNumber(15000))); // never shown

        const QScrollBar *bar = editor.verticalScrollBar();
        scrollTo(editor, bar->maximum());
        QVERIFY(coloured(doc->lastBlock().previous()));
        QCOMPARE(colourAt(editor, doc->blockCount() - 2, 6), NumberColour);
        QVERIFY(!coloured(doc->findBlockByNumber(15000)));

        scrollTo(editor, bar->maximum() / 2);
        const QTextBlock top = blocksInView(editor).first();
        QVERIFY(top.blockNumber() > 10000);
        QCOMPARE(colourAt(editor, top.blockNumber(), 6), NumberColour);
    }

    void commentsOpenedFarAbove_data()
    {
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<double>("scrolledTo"); // part of the scroll range
        QTest::addColumn<bool>("inComment");

        const QStringList open = {QStringLiteral("/* the data below is disabled")};
        const QStringList closed = {QStringLiteral("/* one"), QStringLiteral("two */ int x;")};
        const QStringList closedAtLineStart = {QStringLiteral("/*"), QStringLiteral("*/")};
        const QStringList slashStarSlash = {QStringLiteral("/*/ still open")};
        const QStringList inLineOnly = {QStringLiteral("int a; /* here */ int b;")};
        for (double to : {0.1, 1.0}) {
            const QByteArray where = to < 1 ? " (a tenth down)" : " (at the end)";
            QTest::newRow("left open" + where) << open << to << true;
            QTest::newRow("closed two lines later" + where) << closed << to << false;
            QTest::newRow("closed at a line start" + where) << closedAtLineStart << to << false;
            QTest::newRow("/*/ does not close" + where) << slashStarSlash << to << true;
            QTest::newRow("closed in its line" + where) << inLineOnly << to << false;
        }
    }

    void commentsOpenedFarAbove()
    {
        QFETCH(QStringList, inserted);
        QFETCH(double, scrolledTo);
        QFETCH(bool, inComment);

        CSourceEditor editor;
        showWith(editor, longTextWith(inserted));
        const QScrollBar *bar = editor.verticalScrollBar();
        scrollTo(editor, int(bar->maximum() * scrolledTo));
        for (const QTextBlock &b : blocksInView(editor)) {
            if (b.length() > 5)
                QCOMPARE(colourAt(editor, b.blockNumber(), 6) == CommentColour, inComment);
        }

        // Back to the first line after the inserted ones, at the top of the view: it starts in
        // the state the jump found for the line before it.
        const int after = 200 + int(inserted.size());
        scrollTo(editor, after);
        QCOMPARE(blocksInView(editor).first().blockNumber(), after);
        QCOMPARE(colourAt(editor, after, 6) == CommentColour, inComment);
        QCOMPARE(colourAt(editor, after + 1, 6) == CommentColour, inComment);
    }

    void editsRecolourTheLinesInView()
    {
        CSourceEditor editor;
        showWith(editor, longText());
        QCOMPARE(colourAt(editor, 5, 4), NumberColour);

        // A changed line gets new colours.
        QTextCursor cursor(editor.document()->findBlockByNumber(5));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4);
        cursor.insertText(QStringLiteral("int "));
        QTRY_COMPARE(colourAt(editor, 5, 4), KeywordColour);
        QCOMPARE(colourAt(editor, 5, 8), NumberColour);

        // A comment opened above colours the lines below it, and they lose it when it goes.
        cursor.setPosition(editor.document()->findBlockByNumber(3).position());
        cursor.insertText(QStringLiteral("/*"));
        QTRY_COMPARE(colourAt(editor, 6, 4), CommentColour);
        QCOMPARE(colourAt(editor, 3, 0), CommentColour);
        QVERIFY(allColoured(blocksInView(editor)));
        cursor.deletePreviousChar();
        cursor.deletePreviousChar();
        QTRY_COMPARE(colourAt(editor, 6, 4), NumberColour);
        QCOMPARE(colourAt(editor, 3, 4), NumberColour);
    }

    void selectAllAndCopyGivesTheWholeText()
    {
        CSourceEditor editor;
        showWith(editor, longText());
        QTest::keySequence(&editor, QKeySequence::SelectAll);
        QTest::keySequence(&editor, QKeySequence::Copy);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), longText());
        QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});

        // Part of a line and the line after it.
        QTextCursor cursor(editor.document()->findBlockByNumber(3));
        cursor.setPosition(cursor.position() + 4);
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        editor.copy();
        const QStringList lines = longText().split(QLatin1Char('\n'));
        QCOMPARE(QGuiApplication::clipboard()->text(), lines.at(3).mid(4) + u'\n' + lines.at(4));
    }
};

QTEST_MAIN(TestCsourceEditor)
#include "tst_csourceeditor.moc"
