// Protects what a screen reader gets from the editor: every control of every window, and of the
// dialogs the program builds itself, has a name made of words (not a bare symbol) and its hint
// as description; the magnified view names the picture's size and the magnification shown.
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestPictures.h"
#include "app/Accessibility.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "movie/MovieMakerWindow.h"
#include "picture/ImageControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

QString accessibleText(QWidget *w, QAccessible::Text which)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(which) : QString();
}

// Whether something with words labels w. On Linux Qt names a combo box by its current item
// (whatever its accessible name), so a screen reader names it by its label.
bool labelledByWords(QWidget *w)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    const auto labels = face->relations(QAccessible::Label);
    for (const auto &label : labels)
        if (Accessibility::hasWords(label.first->text(QAccessible::Name)))
            return true;
    return false;
}

QString describe(QWidget *w)
{
    QStringList path;
    for (QWidget *p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName().isEmpty()
                                 ? QString::fromLatin1(p->metaObject()->className())
                                 : p->objectName();
        path.prepend(name);
        if (p->isWindow())
            break;
    }
    const QString caption = accessibleText(w, QAccessible::Name);
    return path.join(QLatin1Char('/')) + QStringLiteral(" (") +
           QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(", name \"") +
           caption + QStringLiteral("\")");
}

// Every control of these windows (and of the windows they parent) a user can reach, visible or
// not, whose accessible name is empty or has no letter; one line each.
QStringList unnamedControls(const QWidgetList &windows)
{
    QSet<QWidget *> seen;
    QStringList offenders;
    const auto check = [&](QWidget *w) {
        if (seen.contains(w))
            return;
        seen.insert(w);
        const bool reachable =
            w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(w) != nullptr;
        if (!reachable)
            return;
        if (qobject_cast<QComboBox *>(w)) {
            if (!labelledByWords(w))
                offenders << describe(w) + QStringLiteral(" has no label");
        } else if (!Accessibility::hasWords(accessibleText(w, QAccessible::Name))) {
            offenders << describe(w);
        }
    };
    for (QWidget *window : windows) {
        check(window);
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        for (QWidget *w : children)
            check(w);
    }
    offenders.sort();
    return offenders;
}

} // namespace

// Fails with every offender listed (QVERIFY2 would cut a long list short).
#define VERIFY_NONE_UNNAMED(offenders)                                                             \
    do {                                                                                           \
        if (!(offenders).isEmpty())                                                                \
            QFAIL(qPrintable(QStringLiteral("controls without a name:\n") +                        \
                             (offenders).join(QLatin1Char('\n'))));                                \
    } while (false)

class TestAccessibility : public QObject
{
    Q_OBJECT

    TestEnvironment m_env;
    std::unique_ptr<AppWindows> m_windows;
    ScriptedDialogs *m_dialogs = nullptr;

    MainWindow *editor() { return m_windows->mainWindow; }

    void start()
    {
        m_windows = std::make_unique<AppWindows>();
        editor()->show();
        QTRY_VERIFY(editor()->startupComplete());
    }

    QString writePicture(const QString &name, int w, int h)
    {
        const QString path = m_env.root() + QStringLiteral("/pictures/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestPictures::randomPicture(w, h, 4, 7).save(path);
        return path;
    }

    void openPicture(const QString &path)
    {
        m_dialogs->fileAnswers.enqueue({path, 1});
        control<QToolButton>(editor(), "btnOpenFile")->click();
    }

    QString viewName()
    {
        return accessibleText(control<ImageControl>(editor(), "Image2"), QAccessible::Name);
    }

    // Runs show() on the provider's dialog; while it is open, lists its unnamed controls and
    // closes it.
    static QStringList unnamedInDialogOf(const std::function<void()> &show)
    {
        QStringList offenders;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) {
                // Not modal after all: closed all the same, so that the test goes on.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                        d->reject();
                return;
            }
            seen = true;
            offenders = unnamedControls({dialog});
            if (auto *d = qobject_cast<QDialog *>(dialog))
                d->reject();
            else
                dialog->close();
        });
        show();
        if (!seen)
            offenders << QStringLiteral("the dialog did not open");
        return offenders;
    }

private slots:
    void init()
    {
        m_env.clearSettings();
        m_dialogs = ScriptedDialogs::install();
    }

    void cleanup()
    {
        m_windows.reset();
        DialogProvider::install(nullptr);
    }

    // The controls are named from the start, whether their window was ever shown or not, and
    // still after every window was shown with a picture and a movie frame in place.
    void everyControlOfEveryWindowHasAName()
    {
        start();
        QStringList offenders = unnamedControls(QApplication::topLevelWidgets());
        VERIFY_NONE_UNNAMED(offenders);

        const QString path = writePicture(QStringLiteral("a.png"), 12, 6);
        openPicture(path);
        QTest::keyClick(editor(), Qt::Key_M);
        MovieMakerWindow *movie = m_windows->movieMaker;
        QVERIFY(movie->isVisible());
        m_dialogs->fileAnswers.enqueue({path, 1});
        control<QPushButton>(movie, "btnAddPicture")->click();
        for (QWidget *window : m_windows->creationOrder())
            window->show();
        QCoreApplication::processEvents();
        offenders = unnamedControls(QApplication::topLevelWidgets());
        VERIFY_NONE_UNNAMED(offenders);
    }

    // The tool bar's symbol buttons speak the words of their hint, with the hint as description;
    // buttons with a caption keep it as their name.
    void symbolButtonsSpeakTheirHint_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("rotate") << "AdvGlowButton14"
                                << "Rotate right"
                                << "Rotate right";
        QTest::newRow("flip") << "AdvGlowButton20"
                              << "FLIP Horizontal CTRL+H"
                              << "FLIP Horizontal CTRL+H";
        QTest::newRow("roll") << "AdvGlowButton9"
                              << "Roll left"
                              << "Roll left";
        QTest::newRow("caption") << "btnOpenFile"
                                 << "Open"
                                 << "Open picture CTRL+O (Reload F5)";
    }

    void symbolButtonsSpeakTheirHint()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, description);
        start();
        auto *b = control<QToolButton>(editor(), button);
        QCOMPARE(accessibleText(b, QAccessible::Name), name);
        QCOMPARE(accessibleText(b, QAccessible::Description), description);
    }

    // Names come, in this order, from a caption with words, the buddy label, the hint, the label
    // before a field, its placeholder text and the group box; a part of a spin box takes the
    // spin box's name, a name the window gave stays, and a name from a hint follows the hint.
    void namesComeFromWhatTheUserSees()
    {
        QWidget window;
        auto *group = new QGroupBox(QStringLiteral("&Brightness"), &window);
        auto *row = new QHBoxLayout(group);
        auto *buddyLabel = new QLabel(QStringLiteral("&Width:"), group);
        auto *width = new QSpinBox(group);
        width->setToolTip(QStringLiteral(" picture width "));
        buddyLabel->setBuddy(width);
        auto *plainLabel = new QLabel(QStringLiteral("Pause (ms)"), group);
        auto *pause = new QLineEdit(group);
        auto *search = new QLineEdit(group);
        search->setPlaceholderText(QStringLiteral("find a port"));
        auto *level = new QSlider(group);
        auto *arrow = new QToolButton(group);
        arrow->setText(QStringLiteral("\u2190"));
        arrow->setToolTip(QStringLiteral("<b>Roll</b>   left "));
        auto *given = new QToolButton(group);
        given->setText(QStringLiteral("\u21BB"));
        given->setAccessibleName(QStringLiteral("Turn"));
        auto *blank = new QPushButton(group);
        for (QWidget *w : {static_cast<QWidget *>(buddyLabel), static_cast<QWidget *>(width),
                           static_cast<QWidget *>(plainLabel), static_cast<QWidget *>(pause)})
            row->addWidget(w);
        row->addSpacing(8);
        row->addWidget(search);
        row->addWidget(level);
        row->addWidget(arrow);
        row->addWidget(given);
        row->addWidget(blank);
        Accessibility::describeWindow(&window);

        QCOMPARE(accessibleText(width, QAccessible::Name), QStringLiteral("Width:"));
        QCOMPARE(accessibleText(width, QAccessible::Description), QStringLiteral("picture width"));
        auto *widthEdit = width->findChild<QLineEdit *>();
        QVERIFY(widthEdit);
        QCOMPARE(Accessibility::nameFor(widthEdit), QStringLiteral("Width:"));
        QCOMPARE(accessibleText(pause, QAccessible::Name), QStringLiteral("Pause (ms)"));
        QCOMPARE(accessibleText(search, QAccessible::Name), QStringLiteral("find a port"));
        QCOMPARE(accessibleText(level, QAccessible::Name), QStringLiteral("Brightness"));
        QCOMPARE(accessibleText(arrow, QAccessible::Name), QStringLiteral("Roll left"));
        QCOMPARE(accessibleText(arrow, QAccessible::Description), QStringLiteral("Roll left"));
        QCOMPARE(accessibleText(given, QAccessible::Name), QStringLiteral("Turn"));
        QCOMPARE(accessibleText(blank, QAccessible::Name), QStringLiteral("Brightness"));

        // The hint changes: so does the name taken from it; the window's own name stays.
        arrow->setToolTip(QStringLiteral(" Roll right "));
        QCOMPARE(accessibleText(arrow, QAccessible::Name), QStringLiteral("Roll right"));
        given->setToolTip(QStringLiteral(" Rotate "));
        QCOMPARE(accessibleText(given, QAccessible::Name), QStringLiteral("Turn"));
        // A caption with words later on is spoken as it is, not the old hint.
        arrow->setText(QStringLiteral("&Left && up"));
        window.show();
        QCOMPARE(accessibleText(arrow, QAccessible::Name), QStringLiteral("Left & up"));
    }

    // The label beside a field, as a grid, a nested row or a form places it, names the field and
    // becomes its buddy, so that a combo box is labelled by it (on Linux its name is its current
    // item); a label that is some other control's buddy, or has a shortcut mark, is left alone.
    void labelsBesideFieldsLabelThem()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        const auto labelAt = [&](const char *text, int row, int column) {
            auto *label = new QLabel(QString::fromLatin1(text), &window);
            grid->addWidget(label, row, column);
            return label;
        };
        const auto comboAt = [&](int row, int column) {
            auto *combo = new QComboBox(&window);
            combo->addItems({QStringLiteral("115200"), QStringLiteral("250000")});
            grid->addWidget(combo, row, column);
            return combo;
        };
        QLabel *above = labelAt("Wire Type", 0, 0);
        QComboBox *wire = comboAt(1, 0);
        QLabel *left = labelAt("Baud:", 2, 0);
        QComboBox *baud = comboAt(2, 1);
        // A row nested in a cell, opened by the field: its label is the cell to the left.
        labelAt("Look in:", 3, 0);
        auto *nested = new QHBoxLayout;
        auto *folder = new QComboBox(&window);
        nested->addWidget(folder);
        nested->addWidget(new QToolButton(&window));
        grid->addLayout(nested, 3, 1);
        QLabel *taken = labelAt("Port:", 4, 0);
        auto *port = new QLineEdit(&window);
        grid->addWidget(port, 4, 1);
        auto *portElsewhere = new QLineEdit(&window);
        grid->addWidget(portElsewhere, 6, 1);
        taken->setBuddy(portElsewhere);
        auto *marked = new QLabel(QStringLiteral("&Size"), &window);
        auto *size = new QSpinBox(&window);
        auto *form = new QFormLayout;
        form->addRow(marked, size);
        grid->addLayout(form, 5, 0, 1, 2);
        Accessibility::describeWindow(&window);

        QCOMPARE(above->buddy(), wire);
        QCOMPARE(left->buddy(), baud);
        for (QComboBox *combo : {wire, baud, folder})
            QVERIFY2(labelledByWords(combo), qPrintable(Accessibility::nameFor(combo)));
        QCOMPARE(Accessibility::nameFor(wire), QStringLiteral("Wire Type"));
        QCOMPARE(Accessibility::nameFor(folder), QStringLiteral("Look in:"));
        // The list a combo box drops down is named with it.
        QCOMPARE(accessibleText(baud->view(), QAccessible::Name), QStringLiteral("Baud:"));
        QCOMPARE(taken->buddy(), portElsewhere);
        QCOMPARE(Accessibility::nameFor(port), QString());
        QCOMPARE(accessibleText(size, QAccessible::Name), QStringLiteral("Size"));
        QCOMPARE(marked->buddy(), nullptr);
    }

    void wordsAreNotSymbols_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("words");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("arrow") << QStringLiteral("\u2190") << false;
        QTest::newRow("signs") << QStringLiteral(" +/- 2 ") << false;
        QTest::newRow("letter") << QStringLiteral("x2") << true;
        QTest::newRow("accented") << QStringLiteral("\u0141\u0104") << true;
    }

    void wordsAreNotSymbols()
    {
        QFETCH(QString, text);
        QFETCH(bool, words);
        QCOMPARE(Accessibility::hasWords(text), words);
    }

    // The view says what it shows after a picture is opened, after the magnification changes
    // and when a large picture caps it.
    void pictureViewSaysWhatItShows()
    {
        start();
        QSlider *trackBar = control<QSlider>(editor(), "TrackBar1");
        trackBar->setValue(20);
        openPicture(writePicture(QStringLiteral("small.png"), 16, 16));
        QCOMPARE(viewName(), QStringLiteral("picture 16 x 16 at x20"));
        QTest::keyClick(editor(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(viewName(), QStringLiteral("picture 16 x 16 at x21"));
        trackBar->setValue(3);
        QCOMPARE(viewName(), QStringLiteral("picture 16 x 16 at x3"));
        trackBar->setValue(30);
        openPicture(writePicture(QStringLiteral("large.png"), 1280, 1024));
        QCOMPARE(trackBar->value(), 4);
        QCOMPARE(viewName(), QStringLiteral("picture 1280 x 1024 at x4"));
    }

    // The message boxes and the file and colour dialogs of the real dialog provider.
    void dialogsTheProgramBuildsNameTheirControls_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("question") << 0;
        QTest::newRow("open file") << 1;
        QTest::newRow("save file") << 2;
        QTest::newRow("colour") << 3;
    }

    void dialogsTheProgramBuildsNameTheirControls()
    {
        QFETCH(int, which);
        QtDialogProvider real;
        FileDialogRequest request;
        request.caption = QStringLiteral("Open SOURCE IMAGE");
        request.folder = m_env.root();
        request.filters = {QStringLiteral("PNG picture (*.png)"), QStringLiteral("All (*)")};
        const QStringList offenders = unnamedInDialogOf([&] {
            switch (which) {
            case 0:
                real.message(nullptr, QMessageBox::Question, QStringLiteral("Save"),
                             QStringLiteral("Save the changes?"),
                             QMessageBox::Yes | QMessageBox::No);
                break;
            case 1:
                real.openFile(nullptr, request);
                break;
            case 2:
                real.saveFile(nullptr, request);
                break;
            default:
                real.color(nullptr, Qt::red, QStringLiteral("Pen color"));
            }
        });
        VERIFY_NONE_UNNAMED(offenders);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
