// Protects window state across runs: what a window stores when it goes, what it gets back at its
// next show, and the windows that must leave the store alone.
#include "TestEnvironment.h"
#include "app/SettingsStore.h"
#include "app/WindowSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <type_traits>

namespace {

// A window as the program builds them: named, owning its windowSettings, saving in its destructor.
class ProbeWindow : public QWidget
{
public:
    // formSR is parented to the window, so the window deletes it. The 260x180 design size is also
    // the width the exe-named INI test expects back.
    explicit ProbeWindow(const QString &name) : formSR(new WindowSettings(this))
    {
        setObjectName(name);
        resize(260, 180);
    }
    // Called in the destructor body, before the QWidget base is torn down, so the window's
    // geometry and state can still be read when saving.
    ~ProbeWindow() override { formSR->windowDestroyed(); }

    WindowSettings *formSR;
};

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// Expected top-left for a window centred on the primary screen, using integer halves of the spare
// space. For example, a 1920x1080 screen and a 300x200 window give (810, 440).
QPoint centredFor(const QSize &window)
{
    const QSize screen = screenSize();
    return QPoint((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}

} // namespace

class TestWindowSettings : public QObject
{
    Q_OBJECT
private:
    TestEnvironment m_env;

    // Each call builds a new SettingsStore, so reads see what the windows wrote through their own
    // stores.
    static SettingsStore store() { return SettingsStore(); }

    static int stored(const QString &window, const char *key)
    {
        // Returns -12345 for an absent key, a value no test stores, so a missing key fails the
        // comparison instead of quietly matching 0.
        return store().readWindowInt(window, QString::fromLatin1(key), -12345);
    }

    // Writes the five keys a window reads back. The tests store and expect state 0 for normal, 1
    // for minimized and 2 for maximized.
    static void storePosition(const QString &window, int width, int height, int top, int left,
                              int state = 0)
    {
        SettingsStore s = store();
        QVERIFY(s.saveWindowInt(window, QStringLiteral("maximized"), state));
        QVERIFY(s.saveWindowInt(window, QStringLiteral("Width"), width));
        QVERIFY(s.saveWindowInt(window, QStringLiteral("Height"), height));
        QVERIFY(s.saveWindowInt(window, QStringLiteral("Top"), top));
        QVERIFY(s.saveWindowInt(window, QStringLiteral("Left"), left));
    }

    // The raw bytes of the store file, or empty if it cannot be opened; used to prove that a
    // window wrote nothing at all.
    static QByteArray storeBytes()
    {
        QFile file(store().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Restoring takes place on show, and geometry is checked right after, so this waits until the
    // window is exposed.
    static void showAndWait(QWidget *window)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

private slots:
    void init() { m_env.clearSettings(); }

    void positionAndSizeSurviveTheNextRun()
    {
        {
            // The inner scope destroys this window, and its destructor is what writes the store.
            ProbeWindow first(QStringLiteral("frmCsource"));
            showAndWait(&first);
            first.resize(321, 234);
            first.setGeometry(QRect(QPoint(57, 63), first.size()));
            // QTRY_ waits for the window system to apply the new place and size before the window
            // is destroyed.
            QTRY_COMPARE(first.geometry().topLeft(), QPoint(57, 63));
            QTRY_COMPARE(first.size(), QSize(321, 234));
        }
        QCOMPARE(stored("frmCsource", "Width"), 321);
        QCOMPARE(stored("frmCsource", "Height"), 234);
        // Top holds y and Left holds x, so the point (57, 63) is stored as Top 63 and Left 57.
        QCOMPARE(stored("frmCsource", "Top"), 63);
        QCOMPARE(stored("frmCsource", "Left"), 57);
        QCOMPARE(stored("frmCsource", "maximized"), 0);

        // A second window of the same name gets the stored size and place back when it is shown.
        ProbeWindow second(QStringLiteral("frmCsource"));
        showAndWait(&second);
        QCOMPARE(second.size(), QSize(321, 234));
        QCOMPARE(second.geometry().topLeft(), QPoint(57, 63));
    }

    void eachWindowKeepsItsOwnPosition()
    {
        // Two windows' records side by side; frmB must take its own, where Left 40 and Top 30 give
        // the point (40, 30).
        storePosition(QStringLiteral("frmA"), 300, 200, 10, 20);
        storePosition(QStringLiteral("frmB"), 310, 210, 30, 40);
        ProbeWindow b(QStringLiteral("frmB"));
        showAndWait(&b);
        QCOMPARE(b.size(), QSize(310, 210));
        QCOMPARE(b.geometry().topLeft(), QPoint(40, 30));
    }

    void emptyStoreCentresTheWindowAtItsDesignSize()
    {
        ProbeWindow window(QStringLiteral("Form1"));
        window.resize(300, 200);
        showAndWait(&window);
        // With nothing stored, Form1 keeps the 300x200 set before show and is centred on the
        // primary screen.
        QCOMPARE(window.size(), QSize(300, 200));
        QCOMPARE(window.geometry().topLeft(), centredFor(QSize(300, 200)));
    }

    void centringUsesTheRestoredSize()
    {
        SettingsStore s = store();
        // Only Width and Height are stored. The size comes from the store and, with no Top or
        // Left, the window is centred at the restored 500x100 rather than the 200x300 set before
        // show.
        QVERIFY(s.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 500));
        QVERIFY(s.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Height"), 100));
        ProbeWindow window(QStringLiteral("Form1"));
        window.resize(200, 300);
        showAndWait(&window);
        QCOMPARE(window.size(), QSize(500, 100));
        QCOMPARE(window.geometry().topLeft(), centredFor(QSize(500, 100)));
    }

    void everyShowRestoresTheStoredPosition()
    {
        ProbeWindow window(QStringLiteral("frmImgSource"));
        showAndWait(&window);
        window.setGeometry(QRect(QPoint(100, 90), window.size()));
        QTRY_COMPARE(window.geometry().topLeft(), QPoint(100, 90));
        // savePosition records (100, 90) at once. The later move to (5, 6) is never saved, so the
        // next show after hide goes back to (100, 90).
        window.formSR->savePosition();
        window.setGeometry(QRect(QPoint(5, 6), window.size()));
        QTRY_COMPARE(window.geometry().topLeft(), QPoint(5, 6));
        window.hide();
        showAndWait(&window);
        QCOMPARE(window.geometry().topLeft(), QPoint(100, 90));
    }

    void neverShownWindowLeavesTheStoreAlone()
    {
        {
            // Never shown, so it never read the store, and its destructor must not create the
            // store file.
            ProbeWindow never(QStringLiteral("frmNewPicture"));
            never.setGeometry(QRect(QPoint(1, 2), never.size()));
        }
        QVERIFY(!QFile::exists(store().fileName()));

        // With a record present the same holds: a second never-shown window must leave the file's
        // bytes untouched, even though its size and place differ.
        storePosition(QStringLiteral("frmNewPicture"), 400, 300, 50, 60);
        const QByteArray before = storeBytes();
        {
            ProbeWindow never(QStringLiteral("frmNewPicture"));
            never.resize(111, 99);
            never.setGeometry(QRect(QPoint(1, 2), never.size()));
        }
        QCOMPARE(storeBytes(), before);
    }

    void restoreOnlyPositionKeepsTheDesignSize()
    {
        storePosition(QStringLiteral("frmSettings"), 640, 480, 40, 50);
        ProbeWindow window(QStringLiteral("frmSettings"));
        // Set before show, since restoring happens then. Only Top and Left are taken, so the
        // 200x150 set below stays.
        window.formSR->restoreOnlyPosition = true;
        window.resize(200, 150);
        showAndWait(&window);
        QCOMPARE(window.size(), QSize(200, 150));
        QCOMPARE(window.geometry().topLeft(), QPoint(50, 40));
    }

    void restoreOnlyPositionCentresAtTheDesignSize()
    {
        SettingsStore s = store();
        // Only Width is stored, with no Top or Left. With restoreOnlyPosition set, the window
        // centres at its own 200x150 and ignores the stored width.
        QVERIFY(s.saveWindowInt(QStringLiteral("frmAddText"), QStringLiteral("Width"), 640));
        ProbeWindow window(QStringLiteral("frmAddText"));
        window.formSR->restoreOnlyPosition = true;
        window.resize(200, 150);
        showAndWait(&window);
        QCOMPARE(window.geometry().topLeft(), centredFor(QSize(200, 150)));
    }

    void maximizedWindowIsMaximizedAgainWithoutStoredGeometry()
    {
        {
            ProbeWindow first(QStringLiteral("frmMovieMaker"));
            showAndWait(&first);
            // Maximizing before the window is destroyed makes its destructor store 2 under
            // maximized.
            first.setWindowState(Qt::WindowMaximized);
            QTRY_VERIFY(first.windowState() & Qt::WindowMaximized);
        }
        QCOMPARE(stored("frmMovieMaker", "maximized"), 2);

        // A record with state 2 plus a geometry. The window opens maximized, and neither the
        // stored 123x111 nor the stored point (6, 5) is used.
        storePosition(QStringLiteral("frmMovieMaker"), 123, 111, 5, 6, 2);
        ProbeWindow second(QStringLiteral("frmMovieMaker"));
        second.resize(250, 180);
        showAndWait(&second);
        QTRY_VERIFY(second.windowState() & Qt::WindowMaximized);
        QVERIFY(second.size() != QSize(123, 111));
        QVERIFY(second.geometry().topLeft() != QPoint(6, 5));

        // Leaving the maximized state returns to the design size, not the stored one.
        second.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!(second.windowState() & Qt::WindowMaximized));
        // 250x180 is the size set before show.
        QTRY_COMPARE(second.size(), QSize(250, 180));
    }

    void minimizedIsStoredAsOneAndRestoredAsNormal()
    {
        // State 1 marks a minimized window. It opens neither minimized nor maximized, with the
        // stored size and place.
        storePosition(QStringLiteral("Form1"), 330, 220, 15, 25, 1);
        ProbeWindow window(QStringLiteral("Form1"));
        showAndWait(&window);
        QVERIFY(!(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
        QCOMPARE(window.size(), QSize(330, 220));
        QCOMPARE(window.geometry().topLeft(), QPoint(25, 15));
    }

    void resetPosAllowsAnExplicitSaveButNotTheSaveAtDestroy()
    {
        // Held in a unique_ptr so the window can be destroyed at a chosen point near the end of
        // the test.
        auto window = std::make_unique<ProbeWindow>(QStringLiteral("frmImgSource"));
        window->resize(200, 100);
        window->formSR->savePosition();
        QVERIFY2(!QFile::exists(store().fileName()), "savePosition before any read writes nothing");

        // resetPosition centres the 200x100 window and counts the position as read. It also marks
        // the position as not to be saved at destroy, all without touching the store.
        window->formSR->resetPosition();
        QCOMPARE(window->geometry().topLeft(), centredFor(QSize(200, 100)));
        QVERIFY(window->formSR->positionRead());
        QVERIFY(!window->formSR->positionMaySave());
        QVERIFY2(!QFile::exists(store().fileName()), "resetPosition writes nothing");

        // Called directly: with positionMaySave false, this writes nothing.
        window->formSR->windowDestroyed();
        QVERIFY2(!QFile::exists(store().fileName()), "never shown: nothing saved at destroy");

        // An explicit savePosition is still honoured after the reset, and it writes the current
        // size and the centred place.
        window->formSR->savePosition();
        QCOMPARE(stored("frmImgSource", "Width"), 200);
        QCOMPARE(stored("frmImgSource", "Height"), 100);
        QCOMPARE(stored("frmImgSource", "Left"), centredFor(QSize(200, 100)).x());
        QCOMPARE(stored("frmImgSource", "Top"), centredFor(QSize(200, 100)).y());

        // The window is moved after the explicit save. Its destructor's windowDestroyed call must
        // still leave the file's bytes exactly as the save left them.
        window->setGeometry(QRect(QPoint(3, 4), window->size()));
        const QByteArray afterExplicitSave = storeBytes();
        window.reset();
        QCOMPARE(storeBytes(), afterExplicitSave);
    }

    void damagedPositionValuesFallBackToDefaults()
    {
        SettingsStore s = store();
        // A zero width, a negative height, a prefixed text and a number with a unit are each
        // rejected, so the window keeps 240x160 and is centred.
        QVERIFY(s.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 0));
        QVERIFY(s.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Height"), -5));
        {
            // Written through a raw QSettings on the same INI file, in its own scope so it is
            // flushed to disk before the window reads.
            QSettings raw(s.fileName(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("Form1/Top"), QStringLiteral("dword:00000010"));
            raw.setValue(QStringLiteral("Form1/Left"), QStringLiteral("12px"));
        }
        ProbeWindow window(QStringLiteral("Form1"));
        window.resize(240, 160);
        showAndWait(&window);
        QCOMPARE(window.size(), QSize(240, 160));
        QCOMPARE(window.geometry().topLeft(), centredFor(QSize(240, 160)));
    }

    void iniFileHoldsThePositionWhenTheRegistryIsOff()
    {
        const QString ini = QDir(m_env.root()).filePath("positions.ini");
        {
            ProbeWindow first(QStringLiteral("frmCsource"));
            // Both fields are set before show, which is when the kind is worked out; a plain path
            // gives asCustom.
            first.formSR->UseRegistry = false;
            first.formSR->IniFileName = ini;
            showAndWait(&first);
            QCOMPARE(first.formSR->TypeIniName, WindowSettings::asCustom);
            first.resize(300, 210);
            first.setGeometry(QRect(QPoint(31, 41), first.size()));
            QTRY_COMPARE(first.geometry().topLeft(), QPoint(31, 41));
        }
        QVERIFY2(!QFile::exists(store().fileName()), "positions go to the INI file only");

        QSettings raw(ini, QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("frmCsource"));
        QCOMPARE(raw.value("Top").toInt(), 41);
        QCOMPARE(raw.value("Left").toInt(), 31);
        QCOMPARE(raw.value("Width").toInt(), 300);
        QCOMPARE(raw.value("Height").toInt(), 210);
        // The INI file gets no maximized key, unlike the settings store.
        QVERIFY(!raw.contains("maximized"));

        ProbeWindow second(QStringLiteral("frmCsource"));
        second.formSR->UseRegistry = false;
        second.formSR->IniFileName = ini;
        showAndWait(&second);
        QCOMPARE(second.size(), QSize(300, 210));
        QCOMPARE(second.geometry().topLeft(), QPoint(31, 41));
    }

    void exeNamedIniFileSitsBesideTheExecutable()
    {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        // Where the placeholder name resolves to: the executable's folder plus its complete base
        // name with .ini.
        const QString ini = QDir(exe.path()).filePath(exe.completeBaseName() + ".ini");
        // Skips instead of reading or overwriting an INI file that was already there.
        if (QFile::exists(ini))
            QSKIP("an INI file beside the test executable already exists");
        {
            ProbeWindow window(QStringLiteral("frmIniProbe"));
            window.formSR->UseRegistry = false;
            // Surrounding spaces do not stop the placeholder from being recognised as the
            // application INI name.
            window.formSR->IniFileName = QStringLiteral(" [ApplicationExeName.ini] ");
            showAndWait(&window);
            QCOMPARE(window.formSR->TypeIniName, WindowSettings::asAppIniName);
        }
        // Results are taken before the file is removed, so it is cleaned up even when the checks
        // below fail.
        const bool written = QFile::exists(ini);
        const int width = QSettings(ini, QSettings::IniFormat).value("frmIniProbe/Width").toInt();
        QFile::remove(ini);
        QVERIFY(written);
        // 260 is ProbeWindow's design width.
        QCOMPARE(width, 260);
    }

    void appRegKeyFollowsTheIniName_data()
    {
        QTest::addColumn<QString>("iniName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // With asAppIniName, the trimmed placeholder gives the bare object name, and any other
        // name is appended after an underscore. With asCustom, even the placeholder is appended as
        // written.
        QTest::newRow("default") << "[ApplicationExeName.ini]" << int(WindowSettings::asAppIniName)
                                 << "Form1";
        QTest::newRow("default with spaces")
            << "  [ApplicationExeName.ini] " << int(WindowSettings::asAppIniName) << "Form1";
        QTest::newRow("custom name")
            << "layout.ini" << int(WindowSettings::asAppIniName) << "Form1_layout.ini";
        QTest::newRow("custom kind with the default name")
            << "[ApplicationExeName.ini]" << int(WindowSettings::asCustom)
            << "Form1_[ApplicationExeName.ini]";
    }

    void appRegKeyFollowsTheIniName()
    {
        QFETCH(QString, iniName);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QWidget window;
        window.setObjectName(QStringLiteral("Form1"));
        // Parented to the stack window, which deletes it at the end of the test.
        auto *formSR = new WindowSettings(&window);
        formSR->IniFileName = iniName;
        formSR->TypeIniName = WindowSettings::TypeIniNameKind(kind);
        QCOMPARE(formSR->appRegKey(), expected);
    }

    void customKindKeepsPositionsUnderItsOwnKey()
    {
        storePosition(QStringLiteral("Form1"), 300, 200, 10, 20);
        // Records under Form1 and under Form1_layout.ini; naming layout.ini makes the window read
        // the second one.
        storePosition(QStringLiteral("Form1_layout.ini"), 310, 210, 30, 40);
        ProbeWindow window(QStringLiteral("Form1"));
        window.formSR->IniFileName = QStringLiteral("layout.ini");
        showAndWait(&window);
        QCOMPARE(window.size(), QSize(310, 210));
        QCOMPARE(window.geometry().topLeft(), QPoint(40, 30));
    }

    void namedValuesAreSharedBetweenWindows()
    {
        ProbeWindow main(QStringLiteral("Form1"));
        ProbeWindow settings(QStringLiteral("frmSettings"));
        // A value saved by one window is read by another, and readInt on the store alone finds it
        // too. Named values are therefore not kept under a window's name.
        QVERIFY(settings.formSR->save(QStringLiteral("cbxCrossDashLine"), true));
        QCOMPARE(main.formSR->read(QStringLiteral("cbxCrossDashLine"), false), true);
        QVERIFY(main.formSR->save(QStringLiteral("pen_color"), 16777215));
        QCOMPARE(settings.formSR->read(QStringLiteral("pen_color"), 0), 16777215);
        // Read with a bool default, an int value gives back the default, whichever default is
        // passed.
        QCOMPARE(settings.formSR->read(QStringLiteral("pen_color"), true), true);
        QCOMPARE(settings.formSR->read(QStringLiteral("pen_color"), false), false);
        QCOMPARE(store().readInt(QStringLiteral("pen_color"), 0), 16777215);
        // An empty name is refused: save returns false.
        QVERIFY(!main.formSR->save(QString(), 1));
    }

    void stringLiteralsAreTextNotBooleans()
    {
        ProbeWindow window(QStringLiteral("frmSettings"));
        // A string-literal default must pick the QString overload, not the bool one that a const
        // char * pointer would otherwise convert to.
        static_assert(
            std::is_same_v<decltype(window.formSR->read(QString(), "COM1")), QString>);
        QCOMPARE(window.formSR->read(QStringLiteral("com_port"), "COM1"),
                 QStringLiteral("COM1"));
        QVERIFY(window.formSR->save(QStringLiteral("baud"), "115200"));
        // A text value read with a bool default gives the default, while an int default parses
        // 115200 out of the text.
        QCOMPARE(window.formSR->read(QStringLiteral("baud"), false), false);
        QCOMPARE(window.formSR->read(QStringLiteral("baud"), "9600"),
                 QStringLiteral("115200"));
        QCOMPARE(window.formSR->read(QStringLiteral("baud"), 9600), 115200);
    }
};

QTEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
