#pragma once

#include <QString>
#include <QUrl>

// Where a mini-app's page may go and what it may load. A page stays inside its own app's
// address (the file server's host and port of the app, below the app's folder; or, loaded from
// disk, files inside the app's folder). A link elsewhere on the web opens outside the island;
// anything else is refused. Whatever the page loads may come from the web, but not from another
// app, this computer, the local network, other files or the program's own resources.
class MiniAppPagePolicy
{
public:
    enum class Navigation {
        Allow,
        OpenOutside, // an http(s) page: the desktop's browser opens it, the page stays
        Refuse,
    };

    // `port`: the file server's (0 while it has none); `appsFolder`: the installed apps, one
    // folder per app id.
    MiniAppPagePolicy(quint16 port, QString appsFolder);

    // Whether `url` is one of the app's own pages.
    bool isAppPage(const QString &appId, const QUrl &url) const;
    // A navigation of the app's page, in its main frame or a frame inside it.
    Navigation navigation(const QString &appId, const QUrl &url, bool mainFrame) const;
    // A request for a new window: never made; an outside web page opens outside the island.
    Navigation newWindow(const QString &appId, const QUrl &url) const;
    // Whether a page whose top document is `firstParty` may load `request` (any resource).
    bool mayLoad(const QUrl &request, const QUrl &firstParty) const;

private:
    // The app folder a file URL lies in (links resolved), or empty.
    QString appFolderOf(const QUrl &fileUrl) const;

    quint16 m_port;
    QString m_appsFolder;
};
