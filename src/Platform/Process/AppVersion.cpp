/*
 * Takes the release from QCoreApplication and keeps the build in one function-local string, which
 * setBuild overwrites.
 */
#include "AppVersion.h"

#include <QCoreApplication>

namespace AppVersion {

namespace {
QString &storedBuild()
{
    static QString build;
    return build;
}
} // namespace

QString shortVersion()
{
    return QCoreApplication::applicationVersion();
}

QString build()
{
    return storedBuild();
}

void setBuild(const QString &build)
{
    storedBuild() = build;
}

} // namespace AppVersion
