/*
 * Vets a proposed package path in a fixed order and turns each kind of refusal into the one line
 * of text that goes back to the caller.
 */
#include "MiniAppGatewayError.h"

#include <QDir>
#include <QFileInfo>

std::optional<MiniAppGatewayError> MiniAppGatewayError::checkPackagePath(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return MiniAppGatewayError {Case::RelativePackagePath, path};
    // Cleaned first: a trailing "/" would make the link's target answer for the link.
    const QFileInfo item(QDir::cleanPath(path));
    // Asked before isDir(), which follows links: a link to a real folder would pass that test, and
    // a dangling one would be reported as not found.
    if (item.isSymLink())
        return MiniAppGatewayError {Case::PackageIsLink, path};
    if (!item.isDir())
        return MiniAppGatewayError {Case::PackageNotFound, path};
    return std::nullopt;
}

QString MiniAppGatewayError::description() const
{
    switch (m_case) {
    case Case::AppNotFound:
        return QStringLiteral("App not installed: ") + m_text;
    case Case::RelativePackagePath:
        return QStringLiteral("Package path must be absolute: ") + m_text;
    case Case::PackageNotFound:
        return QStringLiteral("manifest.json not found");
    case Case::PackageIsLink:
        return QStringLiteral("Package folder is a link: ") + m_text;
    }
    return {};
}
