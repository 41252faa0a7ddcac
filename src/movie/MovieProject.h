#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// One frame of the Movie Maker's timeline, as the list shows it and the project file stores it.
struct MovieRow {
    bool enabled = true; // the caption: "1" enabled, anything else disabled
    QString fileName;    // the picture's file name without folder
    QString resolution;  // width "x" height, such as "16x16"
    int pauseMs = 100;   // the pause after the frame as stored; MoviePlayer::keptPause bounds it
    QString picturePath; // the full path of the picture file; empty when rows are only listed
    QByteArray frame;    // the display frame exactly as it is sent, offset in bytes 2 to 5
};

// The Movie Maker's project file (.mproj): its rows with a copy of every row's picture file.
//
// Layout, every count and length a 32-bit signed little-endian integer, texts UTF-8 (a text that
// is not valid UTF-8 is read as Windows-1250):
//   row count R; R times: caption length, caption ("1" or "0"), sub-item count S, S times a
//   sub-item length and text (file name, resolution, pause, path, display frame bytes),
//   separator 0, picture length P, P bytes of the picture file; then trailer length 12 and
//   "xxxx\r\nyyyy\r\n".
//
// Reading never trusts the file: every length is checked against what is left before anything
// is allocated, and a picture is only ever written as a plain file name inside the project folder.
namespace MovieProject {

// Pauses a user types or the player uses stay within these bounds.
constexpr int MinPauseMs = 100;
constexpr int MaxPauseMs = 50000;

// The Movie Maker takes a picture unless it is both wider and higher than these.
constexpr int MaxAddWidth = 64;
constexpr int MaxAddHeight = 16;
constexpr bool acceptsPictureSize(int width, int height)
{
    return width <= MaxAddWidth || height <= MaxAddHeight;
}

struct ReadResult {
    // The rows read completely, also when reading stopped early (the row being read when the file
    // ended is dropped).
    QList<MovieRow> rows;
    // Empty when the whole file was read; else one sentence saying what failed and, for a damaged
    // file, at which byte.
    QString error;
    // The byte offset where reading failed (the start of the field that could not be read), or -1
    // when the failure was not in the file's contents (it could not be opened, a picture could not
    // be written).
    qint64 errorOffset = -1;

    bool ok() const { return error.isEmpty(); }
};

struct SaveResult {
    // Empty when the file was written; else one sentence, and the file stays as it was.
    QString error;
    // Rows (0-based) whose picture file could not be read; each was saved with an empty picture
    // block, so the project still opens, and the user should be told (rowsWithoutPictureSentence).
    QList<int> rowsWithoutPicture;

    bool ok() const { return error.isEmpty(); }
};

// Opens a project: reads its rows and writes each row's picture into the project folder
// (projectFolder(projectsDataFolder, projectFile)), which is created when missing. Each row's
// picturePath then names its copy there; rows whose pictures share a name get distinct files.
// A row with an empty picture block gets no file (an older file of that name is removed).
ReadResult open(const QString &projectFile, const QString &projectsDataFolder);

// Reads the rows of a project from device (random access, positioned at the start) without
// writing anything: picturePath stays empty, fileName is the name open would give the picture.
// displayName names the file in the error sentence.
ReadResult readRows(QIODevice &device, const QString &displayName);

// Writes rows as a project file, replacing projectFile only once it is complete. Each row's
// picture block is the file at its picturePath as it lies on disk now.
SaveResult save(const QString &projectFile, const QList<MovieRow> &rows);

// The folder that holds an opened project's pictures: projectsDataFolder + the project file's name
// without extension (made a plain folder name, as picture names are).
QString projectFolder(const QString &projectsDataFolder, const QString &projectFile);

// A stored file name made a plain name for the project folder: the part after the last "/" or "\",
// characters no file system takes replaced by "_", shortened when very long, without trailing dots
// and spaces, a Windows device name ("nul.png") prefixed with "_"; empty when nothing usable is
// left ("", ".", "..").
QString plainFileName(const QString &storedName);

// The pause for a typed text: the number when it lies within 100..50000, else 100.
int pauseFromText(const QString &typed);

// "Rows 2 and 5 have no picture file; they were saved with an empty picture." (1-based numbers);
// empty for no rows.
QString rowsWithoutPictureSentence(const QList<int> &rows);

} // namespace MovieProject
