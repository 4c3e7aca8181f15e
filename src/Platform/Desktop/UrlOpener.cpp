/*
 * Decides which addresses can be opened and passes them to QDesktopServices, behind a shared
 * opener that can be replaced.
 */
#include "UrlOpener.h"

#include "SchemeHandlers.h"

#include <QDesktopServices>

namespace {
// Not owned: an installed opener must live until setShared() replaces it.
UrlOpener *g_override = nullptr;
}

bool UrlOpener::isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool UrlOpener::hasHandler(const QUrl &url) const
{
    return isWebUrl(url) || SchemeHandlers::isRegistered(url.scheme());
}

UrlOpener &UrlOpener::shared()
{
    if (g_override)
        return *g_override;
    static DesktopUrlOpener desktop;
    return desktop;
}

void UrlOpener::setShared(UrlOpener *opener)
{
    g_override = opener;
}

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
