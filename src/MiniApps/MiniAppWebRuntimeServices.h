#pragma once

#include "MiniApps/MiniAppPagePolicy.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class MiniAppWebViewParking;
class QObject;
class RavloChannel;

// What the program gives the web engine plugin when it starts it. The plugin links none of the
// program's code (a second copy of it would bring second copies of the program's shared state),
// so it reaches the program only through this and the other interfaces it is handed. Main
// thread.
class MiniAppWebRuntimeServices
{
public:
    virtual ~MiniAppWebRuntimeServices() = default;

    // The engine's own profile (web storage, cookies) and its cache, each a folder of its own.
    virtual QString profileDirectory() = 0;
    virtual QString cacheDirectory() = 0;
    // The folder of the installed apps, one folder per app named by its id.
    virtual QString appsDirectory() = 0;
    // The file server's address of an app's entry page (starting the server when needed), or
    // none when it cannot give one: the page then loads from its file.
    virtual std::optional<QUrl> entryURL(const QString &appId, const QString &entry) = 0;
    // The rules of MiniAppPagePolicy for the file server as it runs now.
    virtual bool isAppPage(const QString &appId, const QUrl &url) = 0;
    virtual MiniAppPagePolicy::Navigation navigation(const QString &appId, const QUrl &url,
                                                     bool mainFrame)
        = 0;
    virtual MiniAppPagePolicy::Navigation newWindow(const QString &appId, const QUrl &url) = 0;
    virtual bool mayLoad(const QUrl &request, const QUrl &firstParty) = 0;
    // The page half of the bridge, injected into every page before its own scripts.
    virtual QString bootstrapScript() = 0;
    // A bridge for one page of the app (manifest permission words), serving `host`: an object
    // implementing RavloHandling, or none.
    virtual RavloChannel *createBridge(const QString &appId, const QStringList &permissions,
                                       QObject *host)
        = 0;
    virtual MiniAppWebViewParking &parking() = 0;
    // An outside http(s) link: through the island when there is one (which collapses first),
    // else straight to the desktop.
    virtual void openExternally(const QUrl &url, QObject *host) = 0;
};
