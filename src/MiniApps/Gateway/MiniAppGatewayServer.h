#pragma once

#include "MiniApps/Gateway/MiniAppBridgeSession.h"
#include "MiniApps/Gateway/MiniAppGatewayListener.h"
#include "MiniApps/Gateway/MiniAppGatewayRoutes.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <memory>
#include <optional>

class MiniAppGatewayRouting;

// The desktop-assistant gateway: HTTP/1.1 on 127.0.0.1 and a port the system picks, one request
// per connection, every request carrying the token. The listener, its connections and all
// parsing run on the thread "app.brimlet.miniapp-gateway"; authorised requests are routed to the
// island on the main thread, which has 30 s to answer.
//
// Once it listens it announces itself in the discovery file (claude-bridge.json), replacing a
// file left by a run that is gone; a file whose gateway still answers belongs to another running
// instance and is left alone. Stopping removes the file only while it is still this gateway's.
//
// Made, started and stopped on the main thread.
class MiniAppGatewayServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString discoveryFile; // empty: AppPaths::bridgeDiscoveryFile()
        std::chrono::milliseconds idleTimeout {10'000};
        std::chrono::milliseconds routeTimeout {30'000};
        // The whole request, from the connection on: a head sent a byte at a time just inside
        // the idle time is cut off all the same.
        std::chrono::milliseconds requestTimeout {10'000};
        int maxConnections = 128;
        // How long a discovery file's gateway has to answer before the file counts as stale.
        std::chrono::milliseconds probeTimeout {1'000};
    };

    explicit MiniAppGatewayServer(const QString &token, QObject *parent = nullptr);
    MiniAppGatewayServer(const QString &token, Options options, QObject *parent = nullptr);
    ~MiniAppGatewayServer() override;

    // Keeps the router weakly and starts listening; the listener's error text when it could
    // not. The discovery file is written shortly after, on the gateway's thread (`announced`).
    std::optional<QString> start(MiniAppGatewayRouting *router);
    // Closes the listener and every connection, and removes the discovery file if it is still
    // this gateway's. The port keeps its last value.
    void stop();

    const QString &token() const { return m_token; }
    // 0 until the listener is up, then the port it listens on.
    quint16 port() const;
    bool isListening() const { return m_thread != nullptr; }
    // Connections accepted and not yet closed.
    int openConnectionCount() const;
    const QString &discoveryFile() const { return m_options.discoveryFile; }

Q_SIGNALS:
    // The discovery pass after a start is done: `written` tells whether this gateway's file is
    // in place (false when the write failed or another running gateway owns the file).
    void announced(bool written);

private:
    void announce(std::optional<MiniAppBridgeSession> session);
    void finishThread();

    QString m_token;
    Options m_options;
    MiniAppGatewayRoutes m_routes;
    std::shared_ptr<MiniAppGatewayListener::Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<MiniAppGatewayListener> m_listener;
    std::optional<MiniAppBridgeSession> m_session; // what this gateway announces
};
