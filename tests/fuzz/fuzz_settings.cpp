// Feeds any bytes to the two readers of user-typed and user-edited text behind the settings: the
// pen colour's hexadecimal text (its first line, as UTF-8) and the settings store (the whole input
// as its INI file). Neither may crash; each answer must keep the promises of its header: one kind
// for each stored value, a default for anything else, reading never writes, and a value saved
// into a damaged file reads back while the values around it read as before.
#include "FuzzSupport.h"
#include "app/SettingsStore.h"
#include "tools/HexColour.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;

bool isUpperHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

void checkHexColour(const QString &text, int caret, int maxDigits)
{
    const ColorRef colour = HexColour::fromHexText(text);
    require(colour <= 0xFFFFFFu, "any text gives a colour");
    require(HexColour::fromHexText(text.left(6)) == colour, "past the sixth character is ignored");
    if (text.size() < 6)
        require(HexColour::fromHexText(QLatin1Char('0') + text) == colour,
                "a short text is padded with 0 on the left");

    const QString written = HexColour::toHexText(colour);
    require(written.size() == 7 && written.at(0) == QLatin1Char('#'),
            "a colour is written #RRGGBB");
    for (int i = 1; i < 7; ++i)
        require(isUpperHexDigit(written.at(i)), "a colour is written in upper-case digits");
    require(HexColour::fromHexText(written.mid(1)) == colour, "the six digits read back");
    // The pen colour field keeps the digits of what it is given, "#" dropped, before reading it.
    const HexColour::Digits shown = HexColour::keepDigits(written, int(written.size()), 6);
    require(HexColour::toHexText(HexColour::fromHexText(shown.text)) == written,
            "the written form reads back through the field");

    const HexColour::Digits kept = HexColour::keepDigits(text, caret, maxDigits);
    require(kept.text.size() <= std::max(0, maxDigits), "no more digits than allowed");
    require(kept.caret >= 0 && kept.caret <= kept.text.size(), "the caret stays in the text");
    for (const QChar c : kept.text)
        require(isUpperHexDigit(c), "only upper-case hexadecimal digits are kept");
    QString digits;
    for (const QChar c : text)
        if (isUpperHexDigit(c.toUpper()) && c.unicode() < 128)
            digits += c.toUpper();
    if (digits.size() <= std::max(0, maxDigits))
        require(kept.text == digits, "within the limit every digit is kept, in order");
}

// Everything the typed reads say about one key, each asked with two defaults.
struct KeyReading {
    bool boolFalse = false, boolTrue = true;
    QString textA, textB;
    int intA = 0, intB = 0;

    bool operator==(const KeyReading &o) const
    {
        return boolFalse == o.boolFalse && boolTrue == o.boolTrue && textA == o.textA &&
               textB == o.textB && intA == o.intA && intB == o.intB;
    }
};

const QString DefaultA = QStringLiteral("\x01 default A");
const QString DefaultB = QStringLiteral("\x01 default B");

KeyReading readKey(const SettingsStore &store, const QString &key)
{
    KeyReading r;
    r.boolFalse = store.readBool(key, false);
    r.boolTrue = store.readBool(key, true);
    r.textA = store.readText(key, DefaultA);
    r.textB = store.readText(key, DefaultB);
    r.intA = store.readInt(key, 1);
    r.intB = store.readInt(key, 2);

    const bool isDword = r.boolFalse == r.boolTrue;
    const bool isText = r.textA == r.textB;
    const bool isInt = r.intA == r.intB;
    require(!(isDword && isText), "a value is a boolean or a text, not both");
    require(isDword || !r.boolFalse, "an absent boolean reads as its default");
    require(isText || (r.textA == DefaultA && r.textB == DefaultB),
            "an absent text reads as its default");
    require(isInt || (r.intA == 1 && r.intB == 2), "an absent integer reads as its default");
    require(!isInt || isText, "an integer is stored as text");
    if (isInt) {
        bool ok = false;
        require(r.textA.trimmed().toInt(&ok, 10) == r.intA && ok,
                "an integer is the decimal text stored");
    }
    return r;
}

int readWindowKey(const SettingsStore &store, const QString &window, const QString &key)
{
    const int a = store.readWindowInt(window, key, 1);
    const int b = store.readWindowInt(window, key, 2);
    require(a == b || (a == 1 && b == 2), "a window value is stored or reads as its default");
    return a == b ? a : 0x7FFFFFFF;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QTemporaryDir *folder = nullptr;

const char *const Keys[] = {"flag", "number", "text", "General", "sz", "dword", "a%20b", "x"};
const char *const Windows[] = {"Window", "General", "%General"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::dropQtMessages();
    folder = &FuzzSupport::scratchFolder(QStringLiteral("fuzz_settings"));
    SettingsStore::setLocationOverride(folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QString firstLine = QString::fromUtf8(lineEnd < 0 ? bytes : bytes.left(lineEnd));
    const int caret = size > 0 ? int(data[0]) - 8 : 0;
    const int maxDigits = size > 0 ? int(data[size - 1] % 10) - 1 : 6;
    checkHexColour(firstLine, caret, maxDigits);

    const SettingsStore store(QStringLiteral("fuzz"));
    const QString path = store.fileName();
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is written");
        require(file.write(bytes) == bytes.size(), "the whole file is written");
    }

    QList<KeyReading> before;
    for (const char *key : Keys)
        before << readKey(store, QLatin1String(key));
    QList<int> windowBefore;
    for (const char *window : Windows)
        for (const char *key : {"x", "y"})
            windowBefore << readWindowKey(store, QLatin1String(window), QLatin1String(key));
    require(fileBytes(path) == bytes, "reading never changes the file");

    // Each kind saved under its own key reads back; the keys not saved read as they did.
    SettingsStore writer(store.programName());
    const int number = int(HexColour::fromHexText(firstLine)) - 0x800000;
    require(writer.saveText(QStringLiteral("text"), firstLine), "a text is saved");
    require(writer.saveInt(QStringLiteral("number"), number), "an integer is saved");
    require(writer.saveBool(QStringLiteral("flag"), (number & 1) != 0), "a boolean is saved");
    require(writer.saveWindowInt(QStringLiteral("Window"), QStringLiteral("x"), number),
            "a window value is saved");
    require(store.readText(QStringLiteral("text"), DefaultA) == firstLine, "the text reads back");
    require(store.readInt(QStringLiteral("number"), 1) == number &&
                store.readInt(QStringLiteral("number"), 2) == number,
            "the integer reads back");
    require(store.readBool(QStringLiteral("flag"), (number & 1) == 0) == ((number & 1) != 0),
            "the boolean reads back");
    require(store.readWindowInt(QStringLiteral("Window"), QStringLiteral("x"), 1) == number,
            "the window value reads back");
    int at = 0;
    for (const char *key : Keys) {
        const QString name = QLatin1String(key);
        if (name != QLatin1String("text") && name != QLatin1String("number") &&
            name != QLatin1String("flag"))
            require(readKey(store, name) == before[at], "a value not saved reads as before");
        ++at;
    }
    at = 0;
    for (const char *window : Windows)
        for (const char *key : {"x", "y"}) {
            const bool saved = QLatin1String(window) == QLatin1String("Window") &&
                               QLatin1String(key) == QLatin1String("x");
            if (!saved)
                require(readWindowKey(store, QLatin1String(window), QLatin1String(key)) ==
                            windowBefore[at],
                        "a window value not saved reads as before");
            ++at;
        }

    // QSettings keeps the file it parsed last and trusts it while the size and the time stamp on
    // disk match, which the next input, written within the same millisecond, could keep. Ending
    // with an empty file read through the store leaves a cached size of 0, which is never trusted,
    // and leaves the heap as the input found it, so libFuzzer's leak check (which runs whenever an
    // input ends holding more blocks than it began with) stays quiet.
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is emptied");
    }
    require(!store.readBool(QStringLiteral("flag"), false), "an empty file holds nothing");
    return 0;
}
