/*
 * Implements the edit subcommand in two phases. The argument loop turns each operation option into
 * an Operation closure and appends it to a list. Only after INPUT and -o pass their checks is the
 * picture loaded and fed through every closure in order. Settings collects --pen, --back and
 * --no-roll wherever they appear, and the closures read them only when they run, so these options
 * apply to all operations whatever their position. --width and --transparent modify the closure
 * queued just before them through shared pointers, and the first refusal stops the chain before
 * anything is written.
 */
#include "EditCommand.h"

#include "CliCommand.h"
#include "CliSupport.h"
#include "FrameCommand.h"
#include "picture/PictureFile.h"
#include "picture/Transparency.h"
#include "tools/HexColour.h"
#include "tools/PictureTransforms.h"
#include "tools/Raster.h"

#include <QRegularExpression>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace EditCommand {

namespace {

namespace T = PictureTransforms;

const char *const HelpText =
    "Usage: pixlorn-cli edit INPUT -o OUT [--pen RRGGBB] [--back RRGGBB] [--no-roll]\n"
    "                        OPERATION...\n"
    "\n"
    "Applies the editor's whole-picture edits to INPUT, in the order given, and writes the\n"
    "result to OUT as the editor saves it.\n"
    "\n"
    "  --pen RRGGBB       the pen colour, typed as in the editor's colour field: one to six\n"
    "                     hexadecimal digits, padded on the left with 0 (FF is blue);\n"
    "                     default FFFFFF\n"
    "  --back RRGGBB      the back colour, the same way; default 000000\n"
    "  --no-roll          what leaves on one side does not come back on the other: --roll\n"
    "                     moves the picture and fills with the back colour\n"
    "  -o OUT             the file to write; its extension chooses the format: .png, .bmp\n"
    "                     or .jpg\n"
    "  -h, --help         show this text\n"
    "\n"
    "Operations (any number, each may repeat):\n"
    "  --roll left|right|up|down   one pixel in that direction\n"
    "  --rotate right|left         a quarter turn clockwise or counter-clockwise\n"
    "  --flip                      mirror left to right\n"
    "  --invert                    every channel c becomes 255 - c\n"
    "  --brighter, --darker        5 % brighter or darker\n"
    "  --fill                      all in the back colour\n"
    "  --double                    twice the width and height (below 128 pixels a side)\n"
    "  --halve                     half the width and height (above 8 pixels a side)\n"
    "  --bucket X,Y                fill the region of X,Y's colour with the pen colour\n"
    "  --line X1,Y1,X2,Y2 [--width N]\n"
    "                              a line in the pen colour, end point included, N pixels\n"
    "                              wide (1 to 5, default 1)\n"
    "  --gradient X1,Y1,X2,Y2      pen colour to back colour along the drag's longer axis\n"
    "  --fill-rect X1,Y1,X2,Y2     the pen colour over the cells X1..X2-1 by Y1..Y2-1 (the\n"
    "                              corners in either order)\n"
    "  --paste FILE@X,Y [--transparent auto|RRGGBB]\n"
    "                              the picture FILE with its top-left corner at X,Y; with\n"
    "                              --transparent its pixels of the key colour are left out:\n"
    "                              FILE's bottom-left colour (auto) or RRGGBB\n"
    "\n"
    "Coordinates are picture pixels, 0,0 at the top left.\n"
    "\n"
    "INPUT is opened as the editor opens pictures (.png, .jpg, .bmp, .ico; at most 1280 x 1024).\n"
    "A damaged JPEG that still gives a picture is used, with a warning on standard error.\n"
    "\n"
    "Exit status: 0 written, 1 INPUT could not be read, an edit was refused or OUT could not be\n"
    "written (nothing is written then), 2 wrong usage.\n";

// Reports a failure under the edit command's name, for unreadable input, refused edits and unsaved
// output.
int failed(const QString &sentence)
{
    return Cli::failed(Name, sentence);
}

int usage(const QString &sentence)
{
    return Cli::usage(Name, sentence);
}

// A colour as the pen colour field takes it: up to six hexadecimal digits RRGGBB, padded on the
// left with zeros.
std::optional<ColorRef> parseColour(QString text)
{
    // One leading '#' is accepted and dropped, so #00FF00 and 00FF00 are read alike.
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    // Only one to six hex digits pass: an empty string, seven digits, a sign or spaces are refused
    // here, so HexColour::fromHexText only ever sees text such as "0A" or "FFFFFF".
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,6}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return HexColour::fromHexText(text);
}

// What the edits read besides the picture.
struct Settings {
    ColorRef pen = 0xFFFFFF;
    ColorRef back = 0;
    // Cleared only by --no-roll; every --roll operation passes it to T::rolled together with the
    // back colour.
    bool roll = true;
};

// One operation: the picture in, the picture out, or a refusal in *refusal.
using Operation = std::function<QImage(const QImage &, const Settings &, QString *refusal)>;

// Adapts a picture-only transform to the Operation signature; the result ignores the settings and
// never sets a refusal.
Operation transform(QImage (*change)(const QImage &))
{
    return [change](const QImage &p, const Settings &, QString *) { return change(p); };
}

// Builds the --rotate and --roll operations from their value. An unrecognised value gives nullopt,
// which run turns into a usage sentence. Only --rotate is tested by name, so any other name that
// reaches here is treated as --roll.
std::optional<Operation> directionOperation(const QString &name, const QString &value)
{
    if (name == QLatin1String("--rotate")) {
        if (value == QLatin1String("right"))
            return transform(T::rotatedRight);
        if (value == QLatin1String("left"))
            return transform(T::rotatedLeft);
        return std::nullopt;
    }
    static const QList<QPair<QString, T::Direction>> directions = {
        {QStringLiteral("left"), T::Direction::Left},
        {QStringLiteral("right"), T::Direction::Right},
        {QStringLiteral("up"), T::Direction::Up},
        {QStringLiteral("down"), T::Direction::Down},
    };
    for (const auto &[word, direction] : directions) {
        if (value == word)
            return Operation(
                [direction = direction](const QImage &p, const Settings &s, QString *) {
                    return T::rolled(p, direction, s.roll, s.back);
                });
    }
    return std::nullopt;
}

// Options that take no value. nullopt means the name is none of them, and run moves on to its
// other checks.
std::optional<Operation> plainOperation(const QString &name)
{
    if (name == QLatin1String("--flip"))
        return transform(T::flippedHorizontally);
    if (name == QLatin1String("--invert"))
        return transform(T::inverted);
    if (name == QLatin1String("--brighter") || name == QLatin1String("--darker")) {
        // Each --brighter passes +1 and each --darker -1, one step per option, so giving
        // --brighter twice applies two steps.
        const int step = name == QLatin1String("--brighter") ? +1 : -1;
        return Operation([step](const QImage &p, const Settings &, QString *) {
            return T::brightened(p, step);
        });
    }
    if (name == QLatin1String("--fill"))
        return Operation(
            [](const QImage &p, const Settings &s, QString *) { return T::filled(p, s.back); });
    // A refusal is signalled through *refusal together with a null image. run stops at the first
    // non-empty refusal, so that null image is never passed on.
    if (name == QLatin1String("--double"))
        return Operation([](const QImage &p, const Settings &, QString *refusal) {
            if (T::canDouble(p.size()))
                return T::doubled(p);
            *refusal = T::doubleRefusal();
            return QImage();
        });
    if (name == QLatin1String("--halve"))
        return Operation([](const QImage &p, const Settings &, QString *refusal) {
            if (T::canHalve(p.size()))
                return T::halved(p);
            *refusal = T::halveRefusal();
            return QImage();
        });
    return std::nullopt;
}

// "X,Y" or "X1,Y1,X2,Y2": count whole numbers separated by commas.
std::optional<QList<int>> parseNumbers(const QString &text, int count)
{
    // Exactly count parts, each trimmed and read as an int. " 3, 4" gives 3 and 4, while "3,4,"
    // has three parts and "3.5,4" fails toInt, so both give nullopt.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        numbers << n;
    }
    return numbers;
}

// The pointer tools' operations, on the same functions as the editor's tools.
std::optional<Operation> pointOperation(const QString &name, const QList<int> &n,
                                        const std::shared_ptr<int> &width)
{
    // n holds two numbers for --bucket and four for the other names, as run ensures through
    // parseNumbers. The final fallback builds --gradient, because run calls this only with the
    // four point-tool names.
    if (name == QLatin1String("--bucket"))
        return Operation([p = QPoint(n[0], n[1])](const QImage &in, const Settings &s, QString *) {
            // Each pointer tool draws on an RGB32 conversion of the incoming picture, so the
            // Raster functions always get one pixel format.
            QImage out = in.convertToFormat(QImage::Format_RGB32);
            Raster::floodFill(out, p, Colors::toRgb(s.pen));
            return out;
        });
    const QPoint from(n[0], n[1]);
    const QPoint to(n[2], n[3]);
    if (name == QLatin1String("--line"))
        return Operation([from, to, width](const QImage &in, const Settings &s, QString *) {
            QImage out = in.convertToFormat(QImage::Format_RGB32);
            Raster::drawLine(out, from, to, *width, Colors::toRgb(s.pen));
            return out;
        });
    if (name == QLatin1String("--fill-rect"))
        return Operation([from, to](const QImage &in, const Settings &s, QString *) {
            QImage out = in.convertToFormat(QImage::Format_RGB32);
            Raster::fillCells(out, Raster::cellsBetween(from, to), Colors::toRgb(s.pen));
            return out;
        });
    return Operation([from, to](const QImage &in, const Settings &s, QString *) {
        QImage out = in.convertToFormat(QImage::Format_RGB32);
        Raster::gradient(out, from, to, Colors::toRgb(s.pen), Colors::toRgb(s.back));
        return out;
    });
}

// A --paste: the picture file, where it goes, and how a following --transparent keys it.
struct Paste {
    QString file;
    QPoint at;
    // Set by a --transparent on the next argument; mode stays Auto unless that option gave a
    // colour, which also fills key.
    bool transparent = false;
    Transparency::Mode mode = Transparency::Mode::Auto;
    ColorRef key = 0;
};

Operation pasteOperation(const std::shared_ptr<Paste> &paste)
{
    // FILE is loaded when the operation runs, not while parsing. A missing or unreadable FILE
    // becomes a refusal carrying the loader's sentence, and then nothing is saved.
    return [paste](const QImage &in, const Settings &, QString *refusal) {
        QImage pasted;
        if (!FrameCommand::loadPicture(EditCommand::Name, paste->file, &pasted, refusal))
            return QImage();
        QImage out = in.convertToFormat(QImage::Format_RGB32);
        // at may be any parsed integers, and transparent, mode and key are read from the shared
        // Paste at this moment, so a following --transparent takes effect.
        Transparency::drawBitmapTransparent(paste->at.x(), paste->at.y(), paste->transparent,
                                            paste->mode, paste->key, pasted, out);
        return out;
    };
}

} // namespace

int run(const QStringList &args)
{
    Settings settings;
    std::optional<QString> outPath;
    QStringList inputs;
    QList<Operation> operations;
    // The width of the last --line, which a --width right after it sets, and the last --paste,
    // which a --transparent right after it keys.
    std::shared_ptr<int> lineWidth;
    std::shared_ptr<Paste> paste;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << HelpText;
            return CliExit::Ok;
        }
        auto [name, value, hasValue] = Cli::splitOption(a);
        // A --width belongs to the --line right before it, and to nothing else.
        const std::shared_ptr<int> lastLine = std::exchange(lineWidth, nullptr);
        const std::shared_ptr<Paste> lastPaste = std::exchange(paste, nullptr);
        // Anything not starting with '-', and a lone '-', is a positional INPUT; how many were
        // given is checked after the loop.
        if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) {
            inputs << a;
            continue;
        }
        if (std::optional<Operation> op = plainOperation(name)) {
            if (hasValue)
                return usage(QStringLiteral("%1 takes no value").arg(name));
            operations << *op;
            continue;
        }
        if (name == QLatin1String("--no-roll")) {
            if (hasValue)
                return usage(QStringLiteral("--no-roll takes no value"));
            settings.roll = false;
            continue;
        }
        // pointOperand names the four point tools, and takesValue lists every remaining option
        // that needs a value; any other name is an unknown option.
        const bool pointOperand =
            name == QLatin1String("--bucket") || name == QLatin1String("--line") ||
            name == QLatin1String("--gradient") || name == QLatin1String("--fill-rect");
        const bool takesValue =
            pointOperand || name == QLatin1String("-o") || name == QLatin1String("--pen") ||
            name == QLatin1String("--back") || name == QLatin1String("--roll") ||
            name == QLatin1String("--rotate") || name == QLatin1String("--width") ||
            name == QLatin1String("--paste") || name == QLatin1String("--transparent");
        if (!takesValue)
            return usage(QStringLiteral("unknown option '%1'").arg(a));
        // With hasValue from splitOption the value is inside the argument itself; otherwise the
        // next argument is consumed as the value, even when it starts with '-'.
        if (!hasValue) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(name));
            value = args[++i];
        }
        if (pointOperand) {
            const int count = name == QLatin1String("--bucket") ? 2 : 4;
            const std::optional<QList<int>> numbers = parseNumbers(value, count);
            if (!numbers)
                return usage(
                    QStringLiteral("%1 takes %2, whole numbers separated by commas, not "
                                   "'%3'")
                        .arg(name,
                             count == 2 ? QStringLiteral("X,Y") : QStringLiteral("X1,Y1,X2,Y2"),
                             value));
            // Every point tool gets a fresh width of 1, but only a --line keeps it reachable
            // through lineWidth, so a --width after --bucket, --gradient or --fill-rect is
            // refused.
            const std::shared_ptr<int> width = std::make_shared<int>(1);
            operations << *pointOperation(name, *numbers, width);
            lineWidth = name == QLatin1String("--line") ? width : nullptr;
            continue;
        } else if (name == QLatin1String("--width")) {
            if (!lastLine)
                return usage(QStringLiteral("--width sets the width of the --line before it"));
            bool ok = false;
            *lastLine = value.toInt(&ok);
            if (!ok || *lastLine < 1 || *lastLine > 5)
                return usage(
                    QStringLiteral("--width takes a line width from 1 to 5, not '%1'").arg(value));
            continue;
        } else if (name == QLatin1String("--paste")) {
            // The last '@' separates FILE from X,Y, so a file name containing '@' still works.
            // atSign > 0 also refuses an empty file name such as @1,2.
            const int atSign = int(value.lastIndexOf(QLatin1Char('@')));
            const std::optional<QList<int>> numbers =
                atSign > 0 ? parseNumbers(value.mid(atSign + 1), 2) : std::nullopt;
            if (!numbers)
                return usage(
                    QStringLiteral("--paste takes FILE@X,Y, a picture and where its top-left "
                                   "corner goes, not '%1'")
                        .arg(value));
            // The Paste object is shared by the queued closure and paste, so a --transparent on
            // the next argument can still change what gets drawn.
            paste = std::make_shared<Paste>();
            paste->file = value.left(atSign);
            paste->at = QPoint((*numbers)[0], (*numbers)[1]);
            operations << pasteOperation(paste);
            continue;
        } else if (name == QLatin1String("--transparent")) {
            if (!lastPaste)
                return usage(QStringLiteral("--transparent keys the --paste before it"));
            lastPaste->transparent = true;
            // auto keeps Mode::Auto and only turns transparency on; any other value must parse as
            // a colour and makes the key fixed.
            if (value != QLatin1String("auto")) {
                const std::optional<ColorRef> key = parseColour(value);
                if (!key)
                    return usage(QStringLiteral("--transparent takes auto or a colour as "
                                                "RRGGBB, not '%1'")
                                     .arg(value));
                lastPaste->mode = Transparency::Mode::Fixed;
                lastPaste->key = *key;
            }
            continue;
        } else if (name == QLatin1String("-o")) {
            // -o may be given more than once; only the last value is kept.
            outPath = value;
        } else if (name == QLatin1String("--pen") || name == QLatin1String("--back")) {
            // --pen and --back may appear anywhere and only the last of each counts, since every
            // operation reads settings after parsing has finished.
            const std::optional<ColorRef> colour = parseColour(value);
            if (!colour)
                return usage(QStringLiteral("%1 takes a colour as RRGGBB, one to six hexadecimal "
                                            "digits, not '%2'")
                                 .arg(name, value));
            (name == QLatin1String("--pen") ? settings.pen : settings.back) = *colour;
        } else if (std::optional<Operation> op = directionOperation(name, value)) {
            operations << *op;
        } else {
            // Only --roll and --rotate arrive here, with a value directionOperation rejected; the
            // sentence lists the values each of them accepts.
            return usage(
                name == QLatin1String("--rotate")
                    ? QStringLiteral("unknown direction '%1', expected right or left").arg(value)
                    : QStringLiteral("unknown direction '%1', expected left, right, up "
                                     "or down")
                          .arg(value));
        }
    }

    if (inputs.isEmpty())
        return usage(QStringLiteral("the INPUT picture is missing"));
    if (inputs.size() > 1)
        return usage(
            QStringLiteral("only one INPUT picture can be given, not %1").arg(inputs.size()));
    // Both a missing -o and -o "" are usage errors, found before INPUT is read.
    if (!outPath || outPath->isEmpty())
        return usage(QStringLiteral("-o OUT is required"));
    // OUT's extension chooses the save format; an unsupported one is refused before any loading or
    // editing.
    const std::optional<PictureFile::Format> format = PictureFile::formatForExtension(*outPath);
    if (!format)
        return usage(QStringLiteral("OUT must end in .png, .bmp or .jpg"));

    QImage picture;
    QString error;
    if (!FrameCommand::loadPicture(Name, inputs.first(), &picture, &error))
        return failed(error);
    // Each operation receives the previous result. The first refusal returns before savePicture,
    // so this command writes nothing then.
    for (const Operation &operation : operations) {
        QString refusal;
        QImage next = operation(picture, settings, &refusal);
        if (!refusal.isEmpty())
            return failed(refusal);
        picture = next;
    }
    const PictureFile::SaveResult saved = Cli::savePicture(*outPath, *format, picture);
    if (!saved.ok)
        return failed(saved.message);
    return CliExit::Ok;
}

} // namespace EditCommand
