#include "MiniAppStaticListener.h"

#include "MiniApps/Server/MiniAppStaticResponse.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Enough for a page loading all its files at once without refused connections.
constexpr int ListenBacklog = 256;

} // namespace

MiniAppStaticListener::MiniAppStaticListener(std::shared_ptr<Shared> shared,
                                             std::chrono::milliseconds idleTimeout)
    : m_shared(std::move(shared))
    , m_idleTimeout(idleTimeout)
{
}

MiniAppStaticListener::~MiniAppStaticListener() = default;

QString MiniAppStaticListener::root() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->root;
}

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
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        delete socket;
    }
    QMutexLocker locker(&m_shared->lock);
    m_shared->port = 0;
}

void MiniAppStaticListener::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        socket->setParent(this);
        serve(socket);
    }
}

void MiniAppStaticListener::serve(QTcpSocket *socket)
{
    ++m_shared->openConnections;
    connect(socket, &QObject::destroyed, this, [shared = m_shared] { --shared->openConnections; });

    // The head must arrive within the idle time, however slowly it trickles in; while the answer
    // is written, each write that moves on restarts it.
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_idleTimeout);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start();

    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
        if (*answered) {
            socket->readAll(); // a request body or a second request is never read
            return;
        }
        *buffer += socket->readAll();
        const auto response = MiniAppStaticResponse::forReceived(*buffer, root());
        if (!response)
            return;
        *answered = true;
        buffer->clear();
        socket->write(*response);
        socket->disconnectFromHost(); // after the answer has been written
    });
    connect(socket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket, answered] {
        // A peer that stops sending before the head is complete gets no answer; an answer
        // already under way is left to finish (or to the idle time).
        if (!*answered && socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
    });
}
