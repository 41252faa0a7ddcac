#pragma once

#include <QString>

// The folders the program keeps its files in.
namespace UserFolders {

// The user's documents folder (no trailing separator); empty when it cannot be found.
QString documentsFolder();

// The documents folder followed by "Pixlorn" and a separator; the folder and any missing
// parent are created. Empty when no documents folder is known.
QString userDataDir();

// The system's temporary folder, as the system reports it.
QString tempFolder();

// The folder holding fileName, in the system's separators and ending with one, as the file
// dialogs' remembered folders are kept.
QString folderOf(const QString &fileName);

// Redirects documentsFolder() (tests); an empty text restores the real one.
void setDocumentsOverride(const QString &folder);

} // namespace UserFolders
