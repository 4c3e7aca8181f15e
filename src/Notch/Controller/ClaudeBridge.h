#pragma once

#include "MiniApps/Gateway/MiniAppGatewayServer.h"

#include <QObject>
#include <QString>
#include <memory>

class MiniAppHost;

// The desktop assistant's way into the island: the gateway started once at launch with the
// island's mini-app host as its router, new token every launch, and stopped at quit (which
// removes its discovery file). A start that fails says why on the apps screen; the next start
// tries again.
//
// The view-model owns it; it must not outlive the host.
class ClaudeBridge : public QObject
{
    Q_OBJECT

public:
    static inline const QString FailurePrefix = QStringLiteral("Claude bridge failed: ");

    explicit ClaudeBridge(MiniAppHost &host, QObject *parent = nullptr);
    ~ClaudeBridge() override;

    // Tests give the gateway another discovery file and shorter limits.
    void setServerOptions(const MiniAppGatewayServer::Options &options) { m_options = options; }

    void startIfNeeded();
    void stop();

    // The gateway while it runs.
    MiniAppGatewayServer *server() const { return m_server.get(); }
    // 0 until the gateway listens, and again once it stopped.
    quint16 port() const { return m_port; }
    bool isReady() const { return m_port != 0; }

Q_SIGNALS:
    void readyChanged();

private:
    void setPort(quint16 port);

    MiniAppHost &m_host;
    MiniAppGatewayServer::Options m_options;
    std::unique_ptr<MiniAppGatewayServer> m_server;
    quint16 m_port = 0;
};
