/*
 * Decides from addresses alone where a page may go and what it may load. Navigation and new
 * windows ask whether the address is one of the app's own pages, while loads compare the request
 * with the top document, since no app id is passed for them. File addresses are compared by their
 * resolved app folder, web addresses by host and port. Hosts under localhost and blocked addresses
 * are kept apart from the rest of the web in all three decisions.
 */
#include "MiniAppPagePolicy.h"

#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "MiniApps/MiniAppOrigin.h"

#include <QFileInfo>
#include <QHostAddress>

namespace {

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// What a page may load at all; other schemes (the program's resources, the engine's own pages)
// are never a page's business.
bool isLoadableScheme(const QString &scheme)
{
    static const QStringList schemes {
        QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("ws"),
        QStringLiteral("wss"),   QStringLiteral("data"),  QStringLiteral("blob"),
        QStringLiteral("about"), QStringLiteral("file"),
    };
    return schemes.contains(scheme);
}

bool namesThisComputerOrNetwork(const QString &host)
{
    if (MiniAppOrigin::isLocalName(host))
        return true;
    // A name such as "example.org" gives a null address and is not looked up, so only numeric
    // addresses reach the filter.
    const QHostAddress address(host);
    return !address.isNull() && MiniAppAddressFilter::isBlocked(address);
}

} // namespace

// With port 0 no http address counts as an app page, which leaves only pages loaded from files.
MiniAppPagePolicy::MiniAppPagePolicy(quint16 port, QString appsFolder)
    : m_port(port)
    , m_appsFolder(std::move(appsFolder))
{
}

QString MiniAppPagePolicy::appFolderOf(const QUrl &fileUrl) const
{
    if (!fileUrl.isLocalFile())
        return {};
    // Canonical paths have links and ".." resolved and are empty for a file that does not exist,
    // so a missing file belongs to no app.
    const QString root = QFileInfo(m_appsFolder).canonicalFilePath();
    const QString path = QFileInfo(fileUrl.toLocalFile()).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return {};
    // With the root "/apps", "/apps/x/index.html" gives "/apps/x". A file directly in the root has
    // no further slash and gives an empty result.
    const qsizetype end = path.indexOf(QLatin1Char('/'), root.size() + 1);
    return end < 0 ? QString() : path.left(end);
}

bool MiniAppPagePolicy::isAppPage(const QString &appId, const QUrl &url) const
{
    if (url.isLocalFile()) {
        const QString folder = appFolderOf(url);
        // The app's folder is made canonical too, because it is compared with a resolved path.
        return !folder.isEmpty()
            && folder == QFileInfo(m_appsFolder + QLatin1Char('/') + appId).canonicalFilePath();
    }
    return MiniAppOrigin::isInside(url, appId, m_port);
}

MiniAppPagePolicy::Navigation MiniAppPagePolicy::navigation(const QString &appId, const QUrl &url,
                                                            bool mainFrame) const
{
    // The app's own pages are allowed before the frame is looked at, so they open in the main
    // frame and in inner frames alike.
    if (url.isEmpty() || isAppPage(appId, url))
        return Navigation::Allow;
    if (!mainFrame) {
        // A frame of the page's own making (srcdoc, an empty frame) shares the page's origin.
        if (url.scheme() == QLatin1String("about"))
            return Navigation::Allow;
        return Navigation::Refuse; // an embedded page elsewhere is simply not shown
    }
    // The desktop's browser is not sent to this computer or the local network either; such links
    // are refused.
    if (isWeb(url) && !namesThisComputerOrNetwork(url.host()))
        return Navigation::OpenOutside;
    return Navigation::Refuse;
}

MiniAppPagePolicy::Navigation MiniAppPagePolicy::newWindow(const QString &appId,
                                                           const QUrl &url) const
{
    // The app's own pages are refused here too, since a new window is never made for them.
    if (isWeb(url) && !isAppPage(appId, url) && !namesThisComputerOrNetwork(url.host()))
        return Navigation::OpenOutside;
    return Navigation::Refuse;
}

bool MiniAppPagePolicy::mayLoad(const QUrl &request, const QUrl &firstParty) const
{
    const QString scheme = request.scheme();
    if (!isLoadableScheme(scheme))
        return false;
    if (request.isLocalFile() || scheme == QLatin1String("file")) {
        // Only a page loaded from its file reads files, and only its own app's.
        const QString own = appFolderOf(firstParty);
        // Without the test for empty, two files outside every app folder would both give an empty
        // result and count as the same app.
        return !own.isEmpty() && appFolderOf(request) == own;
    }
    // These schemes name no server, so they are settled before the host is examined.
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob")
        || scheme == QLatin1String("about"))
        return true;
    if (!namesThisComputerOrNetwork(request.host()))
        return true;
    // This computer only as the page's own origin on the file server.
    return m_port != 0 && scheme == QLatin1String("http") && request.port() == int(m_port)
        && request.host() == firstParty.host() && firstParty.scheme() == QLatin1String("http")
        && firstParty.port() == int(m_port) && MiniAppOrigin::isLocalName(firstParty.host());
}
