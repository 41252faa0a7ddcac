#pragma once

#include <QString>
#include <QStringList>

// The cursors and small pictures built into the program, written out at every start to a
// private per-user folder (mode 0700) under the system's temporary folder.
namespace AssetStore {

// The twelve file names, in a fixed order: six cursors (.cur) then six bitmaps (.bmp).
QStringList assetNames();

// The private folder the assets go to, ending with a separator; created (0700) when missing.
// Empty when it cannot be created or is not the current user's own.
QString assetFolder();

// The private folder "pixlorn-<user>" inside parent, ending with a separator. Created with mode
// 0700 when missing; an existing one must be a real folder (not a link) owned by the current
// user, and its permissions are tightened to 0700. Empty when that cannot be had, so that no
// other user can plant files or links under the assets' fixed names. assetFolder() uses it with
// the system's temporary folder.
QString privateFolderIn(const QString &parent);

// Writes every asset into folder (ending with a separator), replacing older copies. Returns
// the names that could not be written (empty on success). Never throws.
QStringList writeAssets(const QString &folder);

// The content of one asset as built into the program; empty for an unknown name.
QByteArray assetData(const QString &name);

// Redirects assetFolder() (tests).
void setFolderOverride(const QString &folder);

} // namespace AssetStore
