// Protects how keys find their command: exact modifiers, the keypad told apart from the main
// keys, rows for any modifiers tried after every exact one, and playback stopped before a command
// that asks for it; the main window's own table is checked for duplicate keys and buttons.
#include "Controls.h"
#include "TestEnvironment.h"
#include "app/AppWindows.h"
#include "app/CommandTable.h"
#include "app/MainWindow.h"

#include <QSet>
#include <QToolButton>
#include <QtTest>

namespace {

CommandKey keyOf(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool keypad = false,
                 bool anyModifiers = false)
{
    CommandKey k;
    k.key = key;
    k.modifiers = mods;
    k.keypad = keypad;
    k.anyModifiers = anyModifiers;
    return k;
}

} // namespace

class TestCommandTable : public QObject
{
    Q_OBJECT

    CommandTable table;
    QStringList ran;

    void add(const char *id, QList<CommandKey> keys, bool stops = false)
    {
        Command c;
        c.id = QLatin1String(id);
        c.keys = keys;
        c.stopsPlayback = stops;
        c.handler = [this, id](Qt::KeyboardModifiers mods) {
            ran << QStringLiteral("%1%2").arg(QLatin1String(id),
                                              mods & Qt::ShiftModifier ? "+shift" : "");
        };
        table.add(c);
    }

private slots:
    void initTestCase()
    {
        table.stopPlayback = [this] { ran << QStringLiteral("stop"); };
        // "swap" takes X with any modifiers, but CTRL+X is "redo", added after it.
        add("swap", {keyOf(Qt::Key_X, Qt::NoModifier, false, true)});
        add("redo", {keyOf(Qt::Key_X, Qt::ControlModifier)});
        add("toggle", {keyOf(Qt::Key_Q), keyOf(Qt::Key_Q, Qt::ShiftModifier)});
        add("zoomIn", {keyOf(Qt::Key_Plus, Qt::NoModifier, true)});
        add("size1", {keyOf(Qt::Key_1, Qt::ControlModifier)});
        add("new", {keyOf(Qt::Key_N, Qt::ControlModifier)}, true);
        Command quiet;
        quiet.id = QStringLiteral("later");
        quiet.keys = {keyOf(Qt::Key_L)};
        table.add(quiet);
    }

    void init() { ran.clear(); }

    void keyFindsItsCommand_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected"); // empty: no command
        QTest::newRow("Q") << int(Qt::Key_Q) << 0 << "toggle";
        QTest::newRow("SHIFT+Q") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << "toggle";
        QTest::newRow("CTRL+Q is not Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "";
        QTest::newRow("X, any row") << int(Qt::Key_X) << 0 << "swap";
        QTest::newRow("SHIFT+X, any row") << int(Qt::Key_X) << int(Qt::ShiftModifier) << "swap";
        QTest::newRow("CTRL+X: the exact row first")
            << int(Qt::Key_X) << int(Qt::ControlModifier) << "redo";
        QTest::newRow("keypad X is another key") << int(Qt::Key_X) << int(Qt::KeypadModifier) << "";
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << "zoomIn";
        QTest::newRow("main +") << int(Qt::Key_Plus) << 0 << "";
        QTest::newRow("CTRL+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "size1";
        QTest::newRow("CTRL+keypad 1")
            << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << "";
    }

    void keyFindsItsCommand()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        const Command *c = table.forKey(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(c ? c->id : QString(), expected);
    }

    void runningStopsPlaybackFirstAndPassesModifiers()
    {
        QVERIFY(table.run(QStringLiteral("new")));
        QVERIFY(table.run(QStringLiteral("toggle"), Qt::ShiftModifier));
        QCOMPARE(ran, QStringList({"stop", "new", "toggle+shift"}));
        // A command whose work is still to come runs nothing, and stops nothing.
        ran.clear();
        QVERIFY(!table.run(QStringLiteral("later")));
        QVERIFY(!table.run(QStringLiteral("unknown")));
        QVERIFY(ran.isEmpty());
    }

    // The editor's table: no key runs two commands, no two commands share a button, and every
    // button of the tool bar comes from it.
    void editorTableIsConsistent()
    {
        TestEnvironment env;
        AppWindows windows;
        const CommandTable &editor = windows.mainWindow->commands();
        QSet<QString> ids;
        QSet<QString> names;
        QSet<QString> keys;
        for (const Command &c : editor.commands()) {
            QVERIFY2(!ids.contains(c.id), qPrintable(c.id));
            ids << c.id;
            if (!c.objectName.isEmpty()) {
                QVERIFY2(!names.contains(c.objectName), qPrintable(c.objectName));
                names << c.objectName;
                QVERIFY2(control<QToolButton>(windows.mainWindow, c.objectName), qPrintable(c.id));
            }
            for (const CommandKey &k : c.keys) {
                const QString key =
                    QStringLiteral("%1/%2/%3").arg(k.key).arg(int(k.modifiers)).arg(k.keypad);
                QVERIFY2(!keys.contains(key), qPrintable(c.id));
                keys << key;
            }
        }
        QVERIFY(names.contains(QStringLiteral("AdvGlowButton7")));
        QVERIFY(ids.contains(QStringLiteral("reload")));
    }
};

QTEST_MAIN(TestCommandTable)
#include "tst_commandtable.moc"
