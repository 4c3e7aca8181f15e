#include "MiniAppStaticListener.h"

#include "MiniApps/Server/MiniAppStaticConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Enough for a page loading all its files at once without refused connections.
constexpr int ListenBacklog = 256;

} // namespace

MiniAppStaticListener::MiniAppStaticListener(std::shared_ptr<Shared> shared, const Limits &limits)
    : m_shared(std::move(shared))
    , m_limits(limits)
{
}

MiniAppStaticListener::~MiniAppStaticListener() = default;

void MiniAppStaticListener::listen()
{
    delete m_server;
    auto *server = new QTcpServer(this);
    server->setListenBacklogSize(ListenBacklog);
    // Loopback only: the pages address it as 127.0.0.1 and nothing else has any business here.
    const bool listening = server->listen(QHostAddress::LocalHost, 0);
    if (listening) {
        m_server = server;
        connect(server, &QTcpServer::newConnection, this, &MiniAppStaticListener::acceptPending);
    }
    QMutexLocker locker(&m_shared->lock);
    m_shared->port = listening ? server->serverPort() : 0;
    m_shared->listenError = listening ? QString() : server->errorString();
    ++m_shared->finishedAttempts;
    m_shared->settled.wakeAll();
    if (!listening)
        server->deleteLater();
}

void MiniAppStaticListener::shutdown()
{
    delete m_server;
    const auto connections = findChildren<MiniAppStaticConnection *>(Qt::FindDirectChildrenOnly);
    for (MiniAppStaticConnection *connection : connections)
        delete connection;
    QMutexLocker locker(&m_shared->lock);
    m_shared->port = 0;
}

void MiniAppStaticListener::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        if (m_shared->openConnections >= m_limits.maxConnections && !evictOldestWaiting()) {
            // Full of answers under way: the rest wait in the listen queue until one closes.
            m_server->pauseAccepting();
            return;
        }
        auto *connection = new MiniAppStaticConnection(m_server->nextPendingConnection(), m_shared,
                                                       m_limits, this);
        connect(connection, &QObject::destroyed, this, [this] {
            if (!m_server)
                return;
            m_server->resumeAccepting();
            acceptPending();
        });
    }
}

bool MiniAppStaticListener::evictOldestWaiting()
{
    // Children keep the order they were added in: the first waiting one was accepted first.
    const auto connections = findChildren<MiniAppStaticConnection *>(Qt::FindDirectChildrenOnly);
    for (MiniAppStaticConnection *connection : connections) {
        if (connection->isWaitingForRequest()) {
            connection->abort();
            return true;
        }
    }
    return false;
}
