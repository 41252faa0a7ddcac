#pragma once

#include "picture/ColorRef.h"
#include "picture/Transparency.h"

#include <QImage>
#include <QString>

#include <optional>

// Reading picture files into the editor and writing the picture back out as PNG, BMP or JPG.
namespace PictureFile {

// Pictures larger than this are refused on the way in.
constexpr int MaxWidth = 1280;
constexpr int MaxHeight = 1024;

// What a JPEG file recorded when it was opened, carried to the next JPG save.
struct JpegSettings {
    static constexpr int QualityUnknown = 0;
    // 1..100, estimated from the file's quantisation tables (exact for files written by the
    // IJG/libjpeg encoder, which Qt uses); QualityUnknown when no JPEG was opened or the file
    // carries no luminance table.
    int quality = QualityUnknown;
    // The file holds one colour component (a grayscale JPEG). Only a record: the picture is
    // always delivered in full colour and written in full colour.
    bool grayscale = false;
};

struct LoadOptions {
    // A PNG's translucent pixels are blended over transparentColor when transparentOn, else over
    // black. JPG and ICO pictures are always drawn over black.
    bool transparentOn = false;
    ColorRef transparentColor = 0;
};

enum class LoadStatus {
    Ok,
    // The extension names no reader: nothing was read and the file was not touched.
    UnknownExtension,
    // Wider than MaxWidth or taller than MaxHeight; refused before the pixels were decoded.
    TooLarge,
    // Missing, unreadable, empty, damaged, or not the format its extension names.
    Failed,
};

struct LoadResult {
    LoadStatus status = LoadStatus::Failed;
    // Without alpha. Format_RGB32, except a BMP stored with 1, 4 or 8 bits per pixel, which comes
    // back as Format_Indexed8 with its own palette (colour reduction leaves such pictures as they
    // are); convert it to Format_RGB32 before writing pixels by colour.
    QImage picture;
    // "png", "jpg", "ico" or "bmp" when Ok; empty otherwise.
    QString openedAs;
    // Meaningful when openedAs is "jpg".
    JpegSettings jpeg;
    // TooLarge: exactly "Picture resolution to high: WxH". Failed: one sentence naming the file
    // and the reason. Empty otherwise.
    QString message;
    // Ok only: one sentence, naming no file, when the file is damaged and the picture holds what
    // could be read of it (a JPEG that ends early or holds bad data: its decoder fills what it
    // could not read with gray). Empty otherwise.
    QString warning;

    bool ok() const { return status == LoadStatus::Ok; }
};

// Why path cannot be opened as a picture before reading it (an extension that names no format
// read here, no such file, a folder), as one sentence; empty when it may be read.
QString openProblem(const QString &path);

// Reads the picture at path with the reader chosen by its lower-cased extension (".png", ".jpg",
// ".ico", ".bmp"). An ICO holding several images gives its largest one (by area, as the images'
// own headers give their sizes), and among images of that size the one with the most bits per
// pixel (the first of equals). The size limit is checked on the headers, before any pixels are
// decoded, for an ICO's chosen image too.
LoadResult load(const QString &path, const LoadOptions &options = {});

enum class Format { Png, Bmp, Jpg };

struct SaveOptions {
    // PNG only: with transparentOn, the key colour (transparentColor in Fixed mode, else the
    // picture's bottom-left pixel) is written with alpha 0 and every other pixel with alpha 255;
    // without it the PNG has no alpha channel.
    bool transparentOn = false;
    Transparency::Mode transparentMode = Transparency::Mode::Auto;
    ColorRef transparentColor = 0;
    // JPG only: the settings of the last JPG opened. An unknown quality writes with the
    // encoder's default quality (75), never with quality 0.
    JpegSettings jpeg;
};

struct SaveResult {
    bool ok = false;
    // On failure, one sentence naming the file and the reason.
    QString message;
};

// Writes picture to path in fmt through a temporary file that replaces path only when complete,
// so a failed save leaves an existing file as it was. BMP and JPG ignore the transparency
// options; BMP keeps the pixels (an Indexed8 picture stays 8-bit), and so does PNG without
// transparency (an Indexed8 picture gives a palette PNG).
SaveResult save(const QString &path, Format fmt, const QImage &picture,
                const SaveOptions &options = {});

// The save dialog's filter index (1 PNG, 2 BMP, 3 JPG); nothing for any other index.
std::optional<Format> formatForFilterIndex(int filterIndex);

// name with the extension of the filter appended unless its lower-cased extension already is
// that one: "pic.bmp" with PNG gives "pic.bmp.png", "a.JPG" with JPG stays "a.JPG". Any other
// index returns name unchanged.
QString withExtensionForFilter(const QString &name, int filterIndex);

// The format named by name's lower-cased extension (".png", ".bmp", ".jpg"), or nothing.
std::optional<Format> formatForExtension(const QString &name);

} // namespace PictureFile
