#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The picture as the text of one PROGMEM C array, and the text work of the C source window.
namespace CSourceGenerator {

// The C source window's three generating buttons: "True color", "256 palette", "Grayscale".
enum class Mode { TrueColor, Palette, Grayscale };

// The array name written when the picture has no file name.
QString defaultArrayName();

// name as a valid C identifier: every character (code point) outside the ASCII letters, digits
// and "_" becomes one "_", and a leading digit gets a "_" in front. An empty name stays empty.
QString validIdentifier(const QString &name);

// The array name for the picture's current file: the file name without its folder and without
// everything from its last full stop on, made a valid identifier ("photo.small.bmp" gives
// "photo_small"); defaultArrayName() for an empty path or a name that comes out empty.
QString arrayNameForFile(const QString &currentFileName);

// The generators hand over the lines that go into the editor, each header, palette and data line
// starting with a TAB, without line ends. The bitmap is read as 24-bit colour (an indexed or any
// other format is converted on a copy); arrayName is made a valid identifier, an empty one gives
// defaultArrayName().
QStringList trueColorLines(const QImage &bitmap, const QString &arrayName);
// The palette is every distinct colour in the order of first occurrence; there is no limit to
// their number, and an index above 255 is written with as many hex digits as it needs.
QStringList paletteLines(const QImage &bitmap, const QString &arrayName);

// The generation of one of the window's buttons on an unchanged picture: the palette modes
// reduce a copy first (8-bit palette or grayscale), so an indexed picture keeps its own colours.
QStringList generateLines(const QImage &picture, Mode mode, const QString &arrayName);

// The text the editor holds for lines: each TAB stored as four spaces, lines separated by "\n".
QString editorText(const QStringList &lines);

// editorText(generateLines(picture, mode, arrayName)) built in one pass, without a string per
// line: what the window puts into its editor.
QString generateEditorText(const QImage &picture, Mode mode, const QString &arrayName);

// The editor's text as "Copy all" hands it on: every line, the last included, followed by CR LF.
// A "\n" or "\r\n" ending the editor's text ends its last line; it does not start an empty one.
QString withCrLf(const QString &editorText);

// The bytes "Save as" writes for the editor's text: withCrLf() in UTF-8, without a byte-order mark.
QByteArray savedText(const QString &editorText);

// What "Copy only data" puts on the clipboard: the text without spaces and TABs, from the first
// line that begins with "0x" up to the line before the last, each line followed by CR LF. Empty
// when no line begins with "0x".
QString onlyDataText(const QString &editorText);

// savedText(editorText(generateLines(picture, mode, arrayName))), built in one pass: the command
// line writes it, and it stays fast for the largest pictures.
QByteArray generateSavedText(const QImage &picture, Mode mode, const QString &arrayName);

} // namespace CSourceGenerator
