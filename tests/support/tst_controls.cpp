// Protects how tests find controls: by objectName within one window, never inside the windows it
// parents (where the same names live), with a failure that names the control and the window when
// the control is missing, ambiguous or of another type.
#include "Controls.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// A main window and a dialog it parents, both with a control named "AdvGlowButton7".
struct Windows {
    // The top-level window "Form1". Every other fixture object hangs below it, so destroying it
    // deletes them all. lookUp resolves it directly because it is never added to objects.
    QWidget main;
    // Holds the expected matches by key. The pointers stay owned by main's object tree.
    QHash<QString, QObject *> objects;

    // Builds Form1 > Panel3 > AdvGlowButton7 (a tool button) > RecentPopupMenu > recentItem, plus
    // Timer2, a Label4 at two depths, and the dialog frmCsource with its own AdvGlowButton7 and
    // Memo1.
    Windows()
    {
        main.setObjectName(QStringLiteral("Form1"));
        // The panel puts the button one level down, so a look-up that read only direct children
        // would miss it.
        auto *panel = add(new QFrame(&main), "Panel3");
        auto *newButton = add(new QToolButton(panel), "AdvGlowButton7");
        // A QMenu is a popup window, so the look-up may find the menu itself but must not descend
        // into it to reach recentItem.
        auto *menu = add(new QMenu(newButton), "RecentPopupMenu");
        add(new QLabel(menu), "recentItem");
        // A timer is a plain QObject and not a widget, so the look-up has to walk object children
        // too.
        add(new QTimer(&main), "Timer2");
        add(new QLabel(panel), "Label4");
        // This Label4 sits directly under Form1 while the other is inside Panel3, so the ambiguity
        // must be counted across depths. The separate key stops the first entry being replaced in
        // the hash.
        add(new QLabel(&main), "Label4", "second Label4");

        // A QDialog with a parent is still a window of its own, and it bounds the search that
        // starts from Form1.
        auto *dialog = add(new QDialog(&main), "frmCsource");
        // Shares the tool button's name, so it is reachable only when the dialog is the root.
        add(new QPushButton(dialog), "AdvGlowButton7", "dialog's AdvGlowButton7");
        add(new QPlainTextEdit(dialog), "Memo1");
    }

    // Names object and keeps it under key (its name unless the name is not unique).
    template <class T> T *add(T *object, const char *name, const char *key = nullptr)
    {
        object->setObjectName(QLatin1String(name));
        // QHash::insert replaces an existing key, which is why objects with duplicate names pass a
        // key of their own.
        objects.insert(QLatin1String(key ? key : name), object);
        return object;
    }
};

// Turns a data column's type name into a meta-object. An unlisted name yields nullptr, which
// lookUp checks before dereferencing.
const QMetaObject *typeNamed(const QString &name)
{
    static const QHash<QString, const QMetaObject *> types = {
        {QStringLiteral("QToolButton"), &QToolButton::staticMetaObject},
        {QStringLiteral("QPushButton"), &QPushButton::staticMetaObject},
        {QStringLiteral("QAbstractButton"), &QAbstractButton::staticMetaObject},
        {QStringLiteral("QTimer"), &QTimer::staticMetaObject},
        {QStringLiteral("QMenu"), &QMenu::staticMetaObject},
        {QStringLiteral("QDialog"), &QDialog::staticMetaObject},
        {QStringLiteral("QLabel"), &QLabel::staticMetaObject},
        {QStringLiteral("QPlainTextEdit"), &QPlainTextEdit::staticMetaObject},
    };
    return types.value(name);
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the root window, the name, the type asked for, and either the key of the
    // expected object or the exact failure text.
    void lookUp_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The fixture object expected, or empty when the look-up fails with `failure`.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("failure");

        QTest::newRow("control inside a panel") << "Form1"
                                                << "AdvGlowButton7"
                                                << "QToolButton"
                                                << "AdvGlowButton7"
                                                << "";
        // QToolButton derives from QAbstractButton, so asking for the base class must still match.
        QTest::newRow("as a base class") << "Form1"
                                         << "AdvGlowButton7"
                                         << "QAbstractButton"
                                         << "AdvGlowButton7"
                                         << "";
        QTest::newRow("the child window's own control") << "frmCsource"
                                                        << "AdvGlowButton7"
                                                        << "QPushButton"
                                                        << "dialog's AdvGlowButton7"
                                                        << "";
        QTest::newRow("timer") << "Form1"
                               << "Timer2"
                               << "QTimer"
                               << "Timer2"
                               << "";
        QTest::newRow("popup menu of a button") << "Form1"
                                                << "RecentPopupMenu"
                                                << "QMenu"
                                                << "RecentPopupMenu"
                                                << "";
        QTest::newRow("child window itself") << "Form1"
                                             << "frmCsource"
                                             << "QDialog"
                                             << "frmCsource"
                                             << "";
        QTest::newRow("not inside a child window")
            << "Form1"
            << "Memo1"
            << "QPlainTextEdit"
            << ""
            << "window \"Form1\" (QWidget) has no control named \"Memo1\" (a QPlainTextEdit was "
               "expected)";
        QTest::newRow("not inside a popup menu")
            << "Form1"
            << "recentItem"
            << "QLabel"
            << ""
            << "window \"Form1\" (QWidget) has no control named \"recentItem\" (a QLabel was "
               "expected)";
        QTest::newRow("another type")
            << "Form1"
            << "AdvGlowButton7"
            << "QPushButton"
            << ""
            << "control \"AdvGlowButton7\" of window \"Form1\" (QWidget) is a QToolButton, not a "
               "QPushButton";
        // Both Label4 objects are in Form1's own tree, so the failure reports the count instead of
        // picking one of them.
        QTest::newRow("two of the name")
            << "Form1"
            << "Label4"
            << "QLabel"
            << ""
            << "window \"Form1\" (QWidget) has 2 controls named \"Label4\"";
        // An empty window column makes the root nullptr.
        QTest::newRow("no window") << ""
                                   << "Timer2"
                                   << "QTimer"
                                   << ""
                                   << "no window to look for control \"Timer2\" in";
    }

    void lookUp()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QFETCH(QString, failure);
        Windows windows;
        // "Form1" maps to main because main is not in objects; any other window name comes from
        // the hash.
        const QObject *root = window.isEmpty()                   ? nullptr
                              : window == QLatin1String("Form1") ? &windows.main
                                                                 : windows.objects.value(window);
        // Catches a mistyped window name in the data, which would otherwise run silently as the
        // "no window" case.
        QVERIFY(window.isEmpty() || root);
        QVERIFY(typeNamed(type));

        const Controls::Lookup found = Controls::lookUp(root, name, *typeNamed(type));
        QCOMPARE(found.failure, failure);
        // A failed look-up must leave match null, matching a row whose expected column is empty.
        QCOMPARE(found.match, expected.isEmpty() ? nullptr : windows.objects.value(expected));
    }

    // control<T> returns the object when the look-up succeeds and records a test failure when it
    // does not.
    void controlFailsTheTestWhenMissing()
    {
        Windows windows;
        QCOMPARE(control<QToolButton>(&windows.main, QStringLiteral("AdvGlowButton7")),
                 windows.objects.value(QStringLiteral("AdvGlowButton7")));
        // Continue keeps the function running after the expected failure, so the null result can
        // still be checked.
        QEXPECT_FAIL("", "the window has no such control", Continue);
        QToolButton *missing = control<QToolButton>(&windows.main, QStringLiteral("btnMissing"));
        // Passes only after the expected failure was recorded; otherwise it is an XPASS.
        QVERIFY(!missing);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
