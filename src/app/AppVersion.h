#pragma once

#include <QString>

// The program's version as the build system stamps it, and the text shown to the user.
namespace AppVersion {

// "major.minor.patch.tweak", all four numbers.
QString fullVersion();

// "ver: " followed by major.minor.tweak (the patch number is not shown); empty when the
// build carries no version.
QString versionText();

} // namespace AppVersion
