/*
 * Starts and stops the gateway server and publishes its port. A server is kept only once its start
 * succeeded, and a successful start and every stop end in setPort(), which signals only a real
 * change.
 */
#include "ClaudeBridge.h"

#include "MiniAppHost.h"
#include "MiniApps/Gateway/MiniAppGatewayToken.h"
#include "Platform/Process/Logging.h"

ClaudeBridge::ClaudeBridge(MiniAppHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
}

ClaudeBridge::~ClaudeBridge()
{
    stop();
}

void ClaudeBridge::startIfNeeded()
{
    if (m_server)
        return;
    auto server
        = std::make_unique<MiniAppGatewayServer>(MiniAppGatewayToken::generate(), m_options);
    // On failure the server is still a local, so returning destroys it and m_server stays null for
    // the next attempt.
    if (const std::optional<QString> failure = server->start(&m_host)) {
        qCWarning(lcApp, "Brimlet: the desktop-assistant gateway did not start: %s",
                  qPrintable(*failure));
        m_host.setMiniAppsStatus(FailurePrefix + *failure);
        return;
    }
    // The listener is up when start() returns, so the port is known at once.
    m_server = std::move(server);
    qCInfo(lcApp, "Brimlet: the desktop-assistant gateway listens on 127.0.0.1:%u",
           unsigned(m_server->port()));
    setPort(m_server->port());
}

void ClaudeBridge::stop()
{
    if (m_server) {
        m_server->stop(); // removes the discovery file while it is still ours
        m_server.reset();
    }
    // Without a server the port is already 0, so a repeated stop, such as the destructor's, emits
    // nothing.
    setPort(0);
}

void ClaudeBridge::setPort(quint16 port)
{
    if (port == m_port)
        return;
    m_port = port;
    Q_EMIT readyChanged();
}
