/*
 * Accepts loopback connections, numbers them and passes messages between them and whoever routes
 * requests. An authorised request goes out with its connection's id, and the answer finds its way
 * back by that id. The port and the number of open connections are published through atomics that
 * other threads can read.
 */
#include "MiniAppGatewayListener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int ListenBacklog = 256;

} // namespace

MiniAppGatewayListener::MiniAppGatewayListener(Settings settings, std::shared_ptr<Shared> shared)
    : m_settings(std::move(settings))
    , m_shared(std::move(shared))
{
}

MiniAppGatewayListener::~MiniAppGatewayListener()
{
    shutdown();
}

QString MiniAppGatewayListener::listen()
{
    // The QPointer turns null here, so a failed attempt below leaves no server behind.
    delete m_server;
    auto *server = new QTcpServer(this);
    server->setListenBacklogSize(ListenBacklog);
    // Loopback only: the desktop assistant runs on this computer, and nothing else may reach it.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        // Copied out first, since the server that holds the text is deleted next.
        const QString error = server->errorString();
        delete server;
        return error.isEmpty() ? QStringLiteral("could not listen") : error;
    }
    m_server = server;
    // Port 0 let the system choose, so the number is known only after listening has begun.
    m_shared->port = server->serverPort();
    connect(server, &QTcpServer::newConnection, this, &MiniAppGatewayListener::acceptPending);
    return {};
}

void MiniAppGatewayListener::shutdown()
{
    // Accepted sockets belong to their connections by now, so they outlive the server.
    delete m_server;
    const QList<MiniAppGatewayConnection *> connections = m_connections.values();
    m_connections.clear();
    // The table is already empty and the signals are cut before each delete, so no finished() can
    // lower the count that is reset below.
    for (MiniAppGatewayConnection *connection : connections) {
        connection->disconnect(this);
        delete connection;
    }
    m_shared->openConnections = 0;
}

void MiniAppGatewayListener::acceptPending()
{
    // One newConnection() may stand for several waiting sockets.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // Comes before the insert: abort() emits finished() synchronously, so the old entry is
        // gone before the new one is added.
        makeRoom();
        const quint64 id = m_nextId++;
        auto *connection
            = new MiniAppGatewayConnection(id, socket, m_settings.token, m_settings.limits, this);
        m_connections.insert(id, connection);
        ++m_shared->openConnections;
        connect(connection, &MiniAppGatewayConnection::routeRequested, this,
                &MiniAppGatewayListener::routeRequested);
        connect(connection, &MiniAppGatewayConnection::finished, this, [this](quint64 finished) {
            if (MiniAppGatewayConnection *gone = m_connections.take(finished)) {
                --m_shared->openConnections;
                // Deferred because the connection is still running the code that emitted this
                // signal.
                gone->deleteLater();
            }
        });
    }
}

void MiniAppGatewayListener::makeRoom()
{
    if (m_connections.size() < m_settings.maxConnections)
        return;
    // Ids grow with every connection accepted: the smallest reading one has waited longest.
    MiniAppGatewayConnection *oldest = nullptr;
    // The loop only chooses; aborting inside it would change the table being walked. If no
    // connection is still reading, nothing is dropped and the new one exceeds the limit.
    for (MiniAppGatewayConnection *connection : std::as_const(m_connections)) {
        if (connection->isReading() && (!oldest || connection->id() < oldest->id()))
            oldest = connection;
    }
    if (oldest)
        oldest->abort();
}

void MiniAppGatewayListener::deliver(quint64 requestId, const QByteArray &response)
{
    // A connection that closed or timed out meanwhile is no longer here: the answer is dropped.
    if (MiniAppGatewayConnection *connection = m_connections.value(requestId))
        connection->answer(response);
}
