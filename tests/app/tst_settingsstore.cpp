// Protects the settings store: typed values and their fall-backs, sharing between instances, and
// damaged or unwritable files that must never cost more than the defaults.
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <climits>

// Each test works on its own store file in the environment's settings folder, named in init.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private:
    // Supplies the settings folder that init points every store at, and the root used for folders
    // outside it.
    TestEnvironment m_env;
    // Each test gets a store of its own name: QSettings caches a parsed file by path and trusts
    // it while size and time stamp match, which a rewrite within the same millisecond can keep.
    QString m_name;
    // Incremented in init, so the stores are named pixlorn1, pixlorn2 and so on, one per test
    // function or data row.
    int m_testNumber = 0;

    // Builds a store only to ask for its path; constructing a store creates no file, as
    // emptyStoreGivesDefaultsAndFirstSaveCreatesTheFile shows.
    QString storeFile() const { return SettingsStore(m_name).fileName(); }

    // Plants exact bytes, bypassing the store; a failing QVERIFY or QCOMPARE here returns from
    // this helper only, but QtTest still records the failure.
    void writeRawFile(const QByteArray &bytes)
    {
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    // Returns an empty array when the file cannot be opened, so a missing file compares as empty.
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden entries are listed too, so a leftover lock or temporary file would change the
    // listing.
    QStringList settingsFolderEntries() const
    {
        return QDir(m_env.settingsFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    // Several tests move the override elsewhere or clear it, so it is set back to the
    // environment's folder before each test.
    void init()
    {
        SettingsStore::setLocationOverride(m_env.settingsFolder());
        m_env.clearSettings();
        m_name = QStringLiteral("pixlorn%1").arg(++m_testNumber);
    }

    // Each row saves a value with one typed save and reads it back with one typed read; when the
    // kinds differ, the read must return the default it was given.
    void typedReadsFallBackToTheDefault_data()
    {
        QTest::addColumn<QString>("writeAs"); // bool, int, text or none
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");

        const QVariant none;
        // A bool read of the int 16777215 gives whichever default is passed, so an int never
        // counts as a boolean.
        QTest::newRow("white as int via int")
            << "int" << QVariant(16777215) << "int" << QVariant(0) << QVariant(16777215);
        QTest::newRow("white as int via bool, default false")
            << "int" << QVariant(16777215) << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("white as int via bool, default true")
            << "int" << QVariant(16777215) << "bool" << QVariant(true) << QVariant(true);
        // Reading an int as text is the one cross-kind read that gives a value: -42 reads back as
        // "-42".
        QTest::newRow("int via text is its decimal text")
            << "int" << QVariant(-42) << "text" << QVariant(QString()) << QVariant("-42");
        QTest::newRow("true via bool")
            << "bool" << QVariant(true) << "bool" << QVariant(false) << QVariant(true);
        QTest::newRow("false via bool")
            << "bool" << QVariant(false) << "bool" << QVariant(true) << QVariant(false);
        // A stored boolean is neither a number nor text: both reads give their defaults, 7 and
        // "def".
        QTest::newRow("true via int")
            << "bool" << QVariant(true) << "int" << QVariant(7) << QVariant(7);
        QTest::newRow("false via int")
            << "bool" << QVariant(false) << "int" << QVariant(7) << QVariant(7);
        QTest::newRow("true via text")
            << "bool" << QVariant(true) << "text" << QVariant("def") << QVariant("def");
        // Text such as "1" or "true" is not a boolean either.
        QTest::newRow("text 1 via bool")
            << "text" << QVariant("1") << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("text true via bool")
            << "text" << QVariant("true") << "bool" << QVariant(false) << QVariant(false);
        // Text that looks like the store's own dword or sz: notation has to round-trip unchanged
        // and must not read as a bool; the escaped file form appears in handWrittenValuesDecode.
        QTest::newRow("dword-looking text round trip")
            << "text" << QVariant("dword:00000001") << "text" << QVariant()
            << QVariant("dword:00000001");
        QTest::newRow("dword-looking text via bool")
            << "text" << QVariant("dword:00000001") << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("escape-looking text round trip")
            << "text" << QVariant("sz:abc") << "text" << QVariant() << QVariant("sz:abc");
        // Commas, surrounding spaces and a leading @ have special meanings in QSettings INI files,
        // yet such text must come back exactly as written.
        QTest::newRow("text with commas and spaces round trip")
            << "text" << QVariant(" C:\\a, b ") << "text" << QVariant() << QVariant(" C:\\a, b ");
        QTest::newRow("text starting with @ round trip")
            << "text" << QVariant("@ByteArray(x)") << "text" << QVariant()
            << QVariant("@ByteArray(x)");
        // Number parsing: empty text gives the default, spaces around digits are trimmed (" 123 "
        // gives 123), and trailing letters, a 0x prefix or 2147483648 (one above INT_MAX) give the
        // default, while INT_MIN is accepted.
        QTest::newRow("empty text via text")
            << "text" << QVariant("") << "text" << QVariant("def") << QVariant("");
        QTest::newRow("empty text via int")
            << "text" << QVariant("") << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("padded number text via int")
            << "text" << QVariant(" 123 ") << "int" << QVariant(5) << QVariant(123);
        QTest::newRow("garbage after digits via int")
            << "text" << QVariant("12abc") << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("hex text via int")
            << "text" << QVariant("0x10") << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("text above int range via int")
            << "text" << QVariant("2147483648") << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("smallest int via int")
            << "text" << QVariant("-2147483648") << "int" << QVariant(5) << QVariant(INT_MIN);
        // These rows write nothing, so every read returns its default.
        QTest::newRow("missing via bool")
            << "none" << none << "bool" << QVariant(true) << QVariant(true);
        QTest::newRow("missing via int") << "none" << none << "int" << QVariant(9) << QVariant(9);
        QTest::newRow("missing via text")
            << "none" << none << "text" << QVariant("COM1") << QVariant("COM1");
    }

    // A writeAs of "none" matches none of the branches, so nothing is saved.
    void typedReadsFallBackToTheDefault()
    {
        QFETCH(QString, writeAs);
        QFETCH(QVariant, written);
        QFETCH(QString, readAs);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);

        const QString key = QStringLiteral("pen_color");
        // Writer and reader are separate instances, so the value has to travel through the store
        // rather than stay inside one object.
        SettingsStore writer(m_name);
        if (writeAs == QLatin1String("bool"))
            QVERIFY(writer.saveBool(key, written.toBool()));
        else if (writeAs == QLatin1String("int"))
            QVERIFY(writer.saveInt(key, written.toInt()));
        else if (writeAs == QLatin1String("text"))
            QVERIFY(writer.saveText(key, written.toString()));

        // Any readAs other than bool or int is read as text.
        const SettingsStore reader(m_name);
        if (readAs == QLatin1String("bool"))
            QCOMPARE(reader.readBool(key, def.toBool()), expected.toBool());
        else if (readAs == QLatin1String("int"))
            QCOMPARE(reader.readInt(key, def.toInt()), expected.toInt());
        else
            QCOMPARE(reader.readText(key, def.toString()), expected.toString());
    }

    // Files edited by hand or by an older build: only exact dword notation is a boolean.
    void handWrittenValuesDecode_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("readAs");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");

        // Only "dword:" followed by exactly eight hex digits is a boolean: 00000000 gives false
        // and FFFFFFFF gives true, in either case; seven digits, three digits, a g or a 0x prefix
        // all give the default.
        QTest::newRow("dword zero")
            << QByteArray("k=dword:00000000") << "bool" << QVariant(true) << QVariant(false);
        QTest::newRow("dword upper hex")
            << QByteArray("k=dword:FFFFFFFF") << "bool" << QVariant(false) << QVariant(true);
        QTest::newRow("dword truncated")
            << QByteArray("k=dword:0000000") << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("dword truncated, default true")
            << QByteArray("k=dword:000") << "bool" << QVariant(true) << QVariant(true);
        QTest::newRow("dword with a non-hex digit")
            << QByteArray("k=dword:0000000g") << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("dword with hex prefix")
            << QByteArray("k=dword:0x000001") << "bool" << QVariant(false) << QVariant(false);
        // A broken dword is not passed on as text either.
        QTest::newRow("broken dword is no text")
            << QByteArray("k=dword:zz") << "text" << QVariant("def") << QVariant("def");
        // The sz: prefix marks escaped text, so this line reads as the text dword:00000001.
        QTest::newRow("escaped text") << QByteArray("k=sz:dword:00000001") << "text" << QVariant()
                                      << QVariant("dword:00000001");
        // QSettings parses an unquoted value containing a comma as a list, which is not text.
        QTest::newRow("unquoted list is no text")
            << QByteArray("k=a, b") << "text" << QVariant("def") << QVariant("def");
        // @ByteArray values are neither text nor numbers, whatever their contents.
        QTest::newRow("byte array is no text")
            << QByteArray("k=@ByteArray(zz)") << "text" << QVariant("def") << QVariant("def");
        QTest::newRow("byte array is no int")
            << QByteArray("k=@ByteArray(12)") << "int" << QVariant(5) << QVariant(5);
        QTest::newRow("plain number")
            << QByteArray("k=9969632") << "int" << QVariant(0) << QVariant(9969632);
    }

    void handWrittenValuesDecode()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, readAs);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);

        // Keys outside any group live in the [General] section of a QSettings INI file.
        writeRawFile("[General]\n" + line + "\n");
        const SettingsStore store(m_name);
        if (readAs == QLatin1String("bool"))
            QCOMPARE(store.readBool(QStringLiteral("k"), def.toBool()), expected.toBool());
        else if (readAs == QLatin1String("int"))
            QCOMPARE(store.readInt(QStringLiteral("k"), def.toInt()), expected.toInt());
        else
            QCOMPARE(store.readText(QStringLiteral("k"), def.toString()), expected.toString());
    }

    // Reads the file through a plain QSettings to pin down the stored form: booleans as dword
    // strings, numbers as decimal strings, text as is, and window values under a group named after
    // the window.
    void fileKeepsTheTwoLevelLayoutAndValueKinds()
    {
        SettingsStore store(m_name);
        QVERIFY(store.saveBool(QStringLiteral("grid"), true));
        QVERIFY(store.saveBool(QStringLiteral("cbx_cross"), false));
        QVERIFY(store.saveInt(QStringLiteral("pen_color"), 16777215));
        QVERIFY(store.saveText(QStringLiteral("com_port"), QStringLiteral("/dev/ttyUSB0")));
        QVERIFY(store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 640));

        // The file is the store name plus .ini, inside the settings folder.
        QCOMPARE(store.fileName(), QDir(m_env.settingsFolder()).filePath(m_name + ".ini"));
        QSettings raw(store.fileName(), QSettings::IniFormat);
        QCOMPARE(raw.value("grid"), QVariant("dword:00000001"));
        QCOMPARE(raw.value("cbx_cross"), QVariant("dword:00000000"));
        QCOMPARE(raw.value("pen_color"), QVariant("16777215"));
        QCOMPARE(raw.value("com_port"), QVariant("/dev/ttyUSB0"));
        QCOMPARE(raw.value("Form1/Width"), QVariant("640"));
        // Width exists only inside Form1, not at the top level.
        QVERIFY(!raw.contains("Width"));
    }

    // Every save with an empty key or window name fails, and none of them creates the file.
    void emptyKeyReadsDefaultAndCannotBeSaved()
    {
        SettingsStore store(m_name);
        QVERIFY(!store.saveBool(QString(), true));
        QVERIFY(!store.saveText(QString(), QStringLiteral("x")));
        QVERIFY(!store.saveInt(QString(), 1));
        QVERIFY(!store.saveWindowInt(QString(), QStringLiteral("Width"), 1));
        QVERIFY(!store.saveWindowInt(QStringLiteral("Form1"), QString(), 1));
        QVERIFY(!QFile::exists(store.fileName()));

        // A value stored under the empty group must not answer for an empty window name.
        QVERIFY(store.saveInt(QStringLiteral("Width"), 77));
        QCOMPARE(store.readBool(QString(), true), true);
        QCOMPARE(store.readText(QString(), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(store.readInt(QString(), 3), 3);
        QCOMPARE(store.readWindowInt(QString(), QStringLiteral("Width"), 3), 3);
        QCOMPARE(store.readWindowInt(QStringLiteral("Form1"), QString(), 3), 3);
    }

    // The reader is built before the file exists and must still see the writer's later save, so it
    // cannot keep the file's earlier absence cached.
    void emptyStoreGivesDefaultsAndFirstSaveCreatesTheFile()
    {
        const SettingsStore reader(m_name);
        QCOMPARE(reader.readBool(QStringLiteral("grid"), true), true);
        QCOMPARE(reader.readInt(QStringLiteral("TrackBar1"), 10), 10);
        QCOMPARE(reader.readText(QStringLiteral("open_dir"), QStringLiteral("/home")),
                 QStringLiteral("/home"));
        QCOMPARE(reader.readWindowInt(QStringLiteral("Form1"), QStringLiteral("Top"), -1), -1);
        QVERIFY2(settingsFolderEntries().isEmpty(), "reads must not create anything");

        SettingsStore writer(m_name);
        QVERIFY(writer.saveBool(QStringLiteral("grid"), false));
        QVERIFY(QFile::exists(writer.fileName()));
        QCOMPARE(reader.readBool(QStringLiteral("grid"), true), false);
    }

    // Three missing folder levels: a read must not create them, and the first save must create all
    // of them; a fresh instance then reads 115200 back.
    void firstSaveCreatesAMissingFolder()
    {
        const QString folder = QDir(m_env.root()).filePath("not/yet/there");
        SettingsStore::setLocationOverride(folder);
        SettingsStore store(m_name);
        QCOMPARE(store.readInt(QStringLiteral("baud"), 4), 4);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(store.saveInt(QStringLiteral("baud"), 115200));
        QCOMPARE(SettingsStore(m_name).readInt(QStringLiteral("baud"), 4), 115200);
    }

    // Two instances with the same name see each other's saves at once, in both directions.
    void valuesAreSharedBetweenInstances()
    {
        SettingsStore a(m_name);
        SettingsStore b(m_name);
        QVERIFY(a.saveBool(QStringLiteral("cbxCrossDashLine"), true));
        QCOMPARE(b.readBool(QStringLiteral("cbxCrossDashLine"), false), true);
        QVERIFY(b.saveBool(QStringLiteral("cbxCrossDashLine"), false));
        QCOMPARE(a.readBool(QStringLiteral("cbxCrossDashLine"), true), false);

        // A later write of another kind replaces the value and its kind.
        QVERIFY(a.saveText(QStringLiteral("cbxCrossDashLine"), QStringLiteral("yes")));
        // After the text "yes" is saved, a bool read gives its default true and a text read gives
        // "yes".
        QCOMPARE(b.readBool(QStringLiteral("cbxCrossDashLine"), true), true);
        QCOMPARE(b.readText(QStringLiteral("cbxCrossDashLine"), QString()), QStringLiteral("yes"));

        // Negative window values round-trip.
        QVERIFY(a.saveWindowInt(QStringLiteral("frmSettings"), QStringLiteral("Left"), -20));
        QCOMPARE(b.readWindowInt(QStringLiteral("frmSettings"), QStringLiteral("Left"), 0), -20);
    }

    // One key name, Width, is kept in three places without interference, and a window that never
    // saved one gives the default 0.
    void windowValuesAreSeparateFromProgramValues()
    {
        SettingsStore store(m_name);
        QVERIFY(store.saveInt(QStringLiteral("Width"), 1));
        QVERIFY(store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 2));
        QVERIFY(store.saveWindowInt(QStringLiteral("frmCsource"), QStringLiteral("Width"), 3));
        QCOMPARE(store.readInt(QStringLiteral("Width"), 0), 1);
        QCOMPARE(store.readWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 0), 2);
        QCOMPARE(store.readWindowInt(QStringLiteral("frmCsource"), QStringLiteral("Width"), 0), 3);
        QCOMPARE(store.readWindowInt(QStringLiteral("frmAddText"), QStringLiteral("Width"), 0), 0);
    }

    // Window values are decimal numbers only: dword notation, a unit suffix or an empty value all
    // give the default -1.
    void windowValueOfAnotherKindReadsAsTheDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("Top=120") << 120;
        QTest::newRow("negative number") << QByteArray("Left=-8") << -8;
        QTest::newRow("dword") << QByteArray("Top=dword:00000002") << -1;
        QTest::newRow("garbage") << QByteArray("Top=12px") << -1;
        QTest::newRow("empty") << QByteArray("Top=") << -1;
    }

    void windowValueOfAnotherKindReadsAsTheDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        writeRawFile("[Form1]\n" + line + "\n");
        // The key is the text before '=', so "Left=-8" is read as Left.
        const QString key = QString::fromLatin1(line.left(line.indexOf('=')));
        QCOMPARE(SettingsStore(m_name).readWindowInt("Form1", key, -1), expected);
    }

    // A different program name means a different file, so nothing saved under m_name shows
    // through.
    void anotherProgramNameStartsEmpty()
    {
        QVERIFY(SettingsStore(m_name).saveInt(QStringLiteral("fsize"), 20));
        const SettingsStore renamed(m_name + QStringLiteral("-copy"));
        QCOMPARE(renamed.readInt(QStringLiteral("fsize"), 8), 8);
        QVERIFY(renamed.fileName() != storeFile());
    }

    // The default constructor names the store after the executable's complete base name.
    void defaultStoreIsNamedAfterTheExecutable()
    {
        const SettingsStore store;
        const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QCOMPARE(store.programName(), exe);
        QCOMPARE(store.fileName(), QDir(m_env.settingsFolder()).filePath(exe + ".ini"));
    }

    // location() returns the override while one is set and falls back to the user's generic config
    // folder when it is cleared; the override is restored before the comparison, since a failing
    // QCOMPARE returns at once.
    void locationIsTheUserConfigFolderWithoutOverride()
    {
        QCOMPARE(SettingsStore::location(), m_env.settingsFolder());
        SettingsStore::setLocationOverride(QString());
        const QString location = SettingsStore::location();
        SettingsStore::setLocationOverride(m_env.settingsFolder());
        QCOMPARE(location, QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    void damagedFileReadsDefaultsAndIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");

        // A fixed seed gives the same noise on every run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        QByteArray noise(8192, '\0');
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("random bytes") << noise;
        QTest::newRow("random bytes after a header") << QByteArray("[General]\n") + noise;
        // A broken header leaves readable-looking lines; had they been parsed, grid would read
        // false and pen_color 255, not the defaults.
        QTest::newRow("truncated section header")
            << QByteArray("[Gener\ngrid=dword:00000000\npen_color=255\nopen_dir=/x\n");
        // The file stops part-way through a value and before open_dir gets its '='.
        QTest::newRow("truncated lines")
            << QByteArray("[General]\ngrid=dword:0000\npen_color=@ByteArray(12\nopen_dir");
        QTest::newRow("nul bytes") << QByteArray(512, '\0');
    }

    void damagedFileReadsDefaultsAndIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        writeRawFile(content);
        const QString path = storeFile();
        // The time stamp and folder listing are taken before the store exists, so any rewrite,
        // backup or lock file the store leaves behind would show.
        const QDateTime modified = QFileInfo(path).lastModified();
        const QStringList entries = settingsFolderEntries();

        const SettingsStore store(m_name);
        // grid is read with both defaults, so getting each default back proves nothing was taken
        // from the file.
        QCOMPARE(store.readBool(QStringLiteral("grid"), true), true);
        QCOMPARE(store.readBool(QStringLiteral("grid"), false), false);
        QCOMPARE(store.readInt(QStringLiteral("pen_color"), 7), 7);
        QCOMPARE(store.readText(QStringLiteral("open_dir"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(store.readWindowInt(QStringLiteral("Form1"), QStringLiteral("Width"), 9), 9);

        // Bytes, time stamp and folder listing must all be unchanged after the reads.
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(settingsFolderEntries(), entries);

        // The next save repairs the store rather than failing for good.
        SettingsStore writer(m_name);
        // The older instance, store, sees the repaired values, so the reads it made earlier from
        // the damaged file are not cached.
        QVERIFY(writer.saveBool(QStringLiteral("grid"), false));
        QVERIFY(writer.saveInt(QStringLiteral("pen_color"), 255));
        QCOMPARE(store.readBool(QStringLiteral("grid"), true), false);
        QCOMPARE(store.readInt(QStringLiteral("pen_color"), 7), 255);
    }

    void unreadableFileReadsDefaultsAndIsNotOverwritten()
    {
        // Written by hand, as by an earlier run: a file this process already parsed would be
        // answered from QSettings' own cache, whatever its permissions.
        const QByteArray before("[General]\npen_color=255\n");
        writeRawFile(before);
        const QString path = storeFile();
        // Every permission is removed; if the file can still be opened, as for root, permissions
        // are restored before skipping so the file can be cleaned up.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QSKIP("file permissions do not stop this user (root) from reading");
        }

        SettingsStore store(m_name);
        QCOMPARE(store.readInt(QStringLiteral("pen_color"), 7), 7);
        // The save fails rather than replacing a file it could not read; permissions are restored
        // first so the bytes can be checked.
        QVERIFY(!store.saveInt(QStringLiteral("back_color"), 1));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(fileBytes(path), before);
    }

    void saveReportsFailureWhenTheFileCannotBeWritten()
    {
        // A folder below a plain file cannot be made, whoever runs the test.
        const QString blocker = QDir(m_env.root()).filePath("blocker");
        {
            // The scope closes the file before it is used as a folder's parent.
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The settings folder would have to sit below a plain file, so it can never be created and
        // every save fails.
        SettingsStore::setLocationOverride(QDir(blocker).filePath("config"));
        SettingsStore store(m_name);
        QVERIFY(!store.saveBool(QStringLiteral("grid"), true));
        QVERIFY(!store.saveText(QStringLiteral("open_dir"), QStringLiteral("/tmp")));
        QVERIFY(!store.saveInt(QStringLiteral("pen_color"), 1));
        QVERIFY(!store.saveWindowInt(QStringLiteral("Form1"), QStringLiteral("Top"), 1));
        // A failed save leaves nothing behind, not even in memory: the read returns its default.
        QCOMPARE(store.readBool(QStringLiteral("grid"), false), false);
    }
};

// No widgets are needed here, so a core application is enough.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
