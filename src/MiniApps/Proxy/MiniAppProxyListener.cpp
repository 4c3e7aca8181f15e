/*
 * Accepts loopback sockets, drops those of other processes and wraps each remaining one in a
 * connection object that is its child. The shared counter rises before a connection is made and
 * falls when it is destroyed, which also restarts accepting, so the limit holds without a timer.
 */
#include "MiniAppProxyListener.h"

#include "MiniApps/Proxy/MiniAppProxyConnection.h"
#include "Platform/Process/LoopbackPeer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A page opening all its resources at once waits in the queue rather than being refused.
constexpr int ListenBacklog = 256;

} // namespace

MiniAppProxyListener::MiniAppProxyListener(std::shared_ptr<Shared> shared)
    : m_shared(std::move(shared))
{
}

MiniAppProxyListener::~MiniAppProxyListener() = default;

quint16 MiniAppProxyListener::listen()
{
    // A repeated call replaces the earlier server; if the new one then fails to listen, the
    // QPointer is left null.
    delete m_server;
    auto *server = new QTcpServer(this);
    server->setListenBacklogSize(ListenBacklog);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        qWarning("The mini-apps' network guard cannot listen: %s",
                 qPrintable(server->errorString()));
        delete server;
        return 0;
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &MiniAppProxyListener::acceptPending);
    return server->serverPort();
}

void MiniAppProxyListener::shutdown()
{
    // The server goes first: the destroyed handlers run during the deletes below, and with a null
    // server they only lower the counter instead of accepting more.
    delete m_server;
    const auto connections = findChildren<MiniAppProxyConnection *>(Qt::FindDirectChildrenOnly);
    for (MiniAppProxyConnection *connection : connections)
        delete connection;
}

MiniAppProxyListener::Rules MiniAppProxyListener::rules() const
{
    // Held just for the copy, so callers work on rules that cannot change under them.
    QMutexLocker locker(&m_shared->lock);
    return m_shared->rules;
}

void MiniAppProxyListener::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        if (m_shared->openConnections >= rules().limits.maxConnections) {
            // The socket stays pending. The destroyed handler calls this method itself, because
            // sockets already queued announce themselves no second time.
            m_server->pauseAccepting();
            return;
        }
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!LoopbackPeer::isThisProcess(socket->peerAddress(), socket->peerPort(),
                                         socket->localAddress(), socket->localPort())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_shared->openConnections;
        auto *connection = new MiniAppProxyConnection(socket, rules(), this);
        connect(connection, &QObject::destroyed, this, [this] {
            --m_shared->openConnections;
            if (!m_server)
                return;
            m_server->resumeAccepting();
            acceptPending();
        });
    }
}
