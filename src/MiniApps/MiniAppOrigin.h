#pragma once

#include <QString>
#include <QUrl>

// Each mini-app's pages have a web origin of their own, so no app reads another's web storage,
// cookies or files: the host "<app id>.localhost" (the web engine takes every name under
// localhost for this computer) on the file server's port, with the app's folder as the path,
// http://<app id>.localhost:<port>/<app id>/. An id that does not read as a host name (a label
// longer than 63 characters, an empty label, a label that begins or ends with "-") gets the host
// "app_" + 32 hexadecimal digits of the id's SHA-256 instead; "_" never appears in an id, so no
// other app's own host can equal it.
class MiniAppOrigin
{
public:
    MiniAppOrigin() = delete;

    static QString hostFor(const QString &appId);
    // http://<host>:<port>/<app id>/: everything the app's pages may load from the file server.
    static QUrl baseURL(const QString &appId, quint16 port);
    // Whether `url` lies inside the app's own address: its host and port, below its folder.
    static bool isInside(const QUrl &url, const QString &appId, quint16 port);
    // "localhost" or a name under it: this computer by a name.
    static bool isLocalName(const QString &host);
    // The host part of a request's Host header ("a.localhost:8080" gives "a.localhost"),
    // lower-cased.
    static QString hostOfHeader(const QString &header);
};
