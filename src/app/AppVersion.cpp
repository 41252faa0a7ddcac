/*
 * Builds the version strings from the PIXLORN_VERSION_* macros the build defines; without
 * PIXLORN_VERSION_MAJOR both functions return an empty string.
 */
#include "app/AppVersion.h"

namespace AppVersion {

QString fullVersion()
{
#ifdef PIXLORN_VERSION_MAJOR
    return QStringLiteral("%1.%2.%3.%4")
        .arg(PIXLORN_VERSION_MAJOR)
        .arg(PIXLORN_VERSION_MINOR)
        .arg(PIXLORN_VERSION_PATCH)
        .arg(PIXLORN_VERSION_TWEAK);
#else
    return QString();
#endif
}

QString versionText()
{
#ifdef PIXLORN_VERSION_MAJOR
    return QStringLiteral("ver: %1.%2.%3")
        .arg(PIXLORN_VERSION_MAJOR)
        .arg(PIXLORN_VERSION_MINOR)
        .arg(PIXLORN_VERSION_TWEAK);
#else
    return QString();
#endif
}

} // namespace AppVersion
