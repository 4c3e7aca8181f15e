#pragma once

#include "MiniApps/Server/MiniAppStaticListener.h"
#include "MiniApps/Server/MiniAppStaticServerError.h"

#include <QString>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Serves the installed mini-apps' files over HTTP on 127.0.0.1, so their pages run from an
// HTTP origin of their own app: GET /<appId>/<path> with the app's host (MiniAppOrigin) answers
// the file at <path> inside that app's folder. The listener and its connections run on the
// thread "app.brimlet.miniapp-static"; the port is picked by the system at each start.
class MiniAppStaticServer
{
public:
    static constexpr std::chrono::milliseconds StartWait {1500};
    using Limits = MiniAppStaticListener::Limits;

    // `root` gives the served folder at each start (the installed apps' folder in the program).
    explicit MiniAppStaticServer(std::function<QString()> root, Limits limits = {});
    ~MiniAppStaticServer();
    MiniAppStaticServer(const MiniAppStaticServer &) = delete;
    MiniAppStaticServer &operator=(const MiniAppStaticServer &) = delete;

    // The program's server over AppPaths::miniAppsDirectory(), made on first use.
    static MiniAppStaticServer &shared();

    // The URL of an app's entry file: http://<app host>:<port>/<appId>/<entry>, each path piece
    // cleaned by sanitizePathComponent() and percent-encoded. Starts the server when needed.
    std::optional<QUrl> entryURL(const QString &appId, const QString &entryFileName,
                                 MiniAppStaticServerError *error = nullptr);
    // Sets the served folder and starts listening unless a port is known; waits up to 1.5 s.
    bool ensureStarted(const QString &rootPath, MiniAppStaticServerError *error = nullptr);
    // Closes the listener and every connection and ends the thread; a later start begins anew.
    void stop();

    quint16 port() const;
    // Connections accepted and not yet closed.
    int openConnectionCount() const;
    // The most bytes one answer has had waiting in memory to be sent since the server was made:
    // a file goes out a chunk at a time, however large it is and however slowly it is read.
    qint64 largestWriteQueue() const;

    // Splits at "/", drops empty pieces and every piece that is "." or ".." or holds ":" or "\",
    // and joins the rest with "/": "../a//b" gives "a/b", "a:b/c" gives "c".
    static QString sanitizePathComponent(const QString &text);

private:
    std::function<QString()> m_root;
    Limits m_limits;
    std::shared_ptr<MiniAppStaticListener::Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<MiniAppStaticListener> m_listener;
};
