#include "MiniAppProxyConnection.h"

#include "MiniApps/MiniAppOrigin.h"

#include <QCoroTask>
#include <QPointer>
#include <QTcpSocket>

namespace {

constexpr qint64 ReadChunk = 64 * 1024;
constexpr char TunnelOpen[] = "HTTP/1.1 200 Connection established\r\n\r\n";
// A server's answer head larger than this is passed on as it is.
constexpr qsizetype MaxResponseHead = 64 * 1024;

} // namespace

MiniAppProxyConnection::MiniAppProxyConnection(QTcpSocket *client, Rules rules, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_rules(std::move(rules))
{
    m_client->setParent(this);
    // Unread bytes stay with the kernel (and slow the sender down), not in our memory.
    m_client->setReadBufferSize(ReadChunk);
    connect(m_client, &QTcpSocket::readyRead, this, [this] {
        if (m_stage == Stage::Head)
            readHead();
        else if (m_stage == Stage::Relaying)
            pump();
    });
    connect(m_client, &QTcpSocket::bytesWritten, this, &MiniAppProxyConnection::pump);
    connect(m_client, &QTcpSocket::disconnected, this, &MiniAppProxyConnection::clientClosed);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &MiniAppProxyConnection::timedOut);
    m_deadline.start(m_rules.limits.headTimeout);
    readHead();
}

MiniAppProxyConnection::~MiniAppProxyConnection() = default;

void MiniAppProxyConnection::readHead()
{
    const qsizetype limit = m_rules.limits.headBytes;
    m_head += m_client->read(limit + 1 - m_head.size());
    const qsizetype end = m_head.indexOf(MiniAppProxyHead::End);
    if (end < 0) {
        if (m_head.size() > limit)
            refuse(431, QStringLiteral("Request head too large"));
        return;
    }
    m_request = MiniAppProxyHead::request(m_head.left(end + 4));
    if (!m_request) {
        refuse(400, QStringLiteral("Bad request"));
        return;
    }
    m_head.remove(0, end + 4); // what follows the head goes on once connected
    m_stage = Stage::Resolving;
    m_deadline.start(m_rules.limits.connectTimeout);
    resolve();
}

void MiniAppProxyConnection::resolve()
{
    const QString host = m_request->host;
    if (MiniAppOrigin::isLocalName(host)) {
        const quint16 local = m_rules.localServerPort ? m_rules.localServerPort() : 0;
        if (local != 0 && m_request->port == local)
            resolved(MiniAppHostLookup {{QHostAddress(QHostAddress::LocalHost)}, {}});
        else
            resolved(MiniAppHostLookup {{}, QStringLiteral("Blocked address: ") + host, true});
        return;
    }
    [](QPointer<MiniAppProxyConnection> self, QString host, MiniAppHostLookup::Resolver resolver,
       MiniAppHostLookup::AddressPolicy policy) -> QCoro::Task<> {
        const MiniAppHostLookup lookup
            = co_await MiniAppHostLookup::reachable(host, std::move(resolver), std::move(policy));
        if (self)
            self->resolved(lookup);
    }(this, host, m_rules.resolver, m_rules.policy);
}

void MiniAppProxyConnection::resolved(const MiniAppHostLookup &lookup)
{
    if (m_stage != Stage::Resolving)
        return;
    if (!lookup.error.isEmpty()) {
        refuse(lookup.refused ? 403 : 502, lookup.error);
        return;
    }
    m_addresses = lookup.addresses;
    m_stage = Stage::Connecting;
    connectNext();
}

void MiniAppProxyConnection::connectNext()
{
    if (m_server) {
        m_server->disconnect(this);
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_addresses.isEmpty()) {
        refuse(502, QStringLiteral("Could not connect to ") + m_request->host);
        return;
    }
    const QHostAddress address = m_addresses.takeFirst();
    m_server = new QTcpSocket(this);
    m_server->setReadBufferSize(ReadChunk);
    connect(m_server, &QTcpSocket::connected, this, &MiniAppProxyConnection::serverConnected);
    connect(m_server, &QTcpSocket::errorOccurred, this, [this] {
        if (m_stage == Stage::Connecting)
            connectNext();
    });
    m_server->connectToHost(address, m_request->port);
}

void MiniAppProxyConnection::serverConnected()
{
    m_deadline.stop();
    m_stage = Stage::Relaying;
    connect(m_server, &QTcpSocket::readyRead, this, &MiniAppProxyConnection::pump);
    connect(m_server, &QTcpSocket::bytesWritten, this, &MiniAppProxyConnection::pump);
    connect(m_server, &QTcpSocket::disconnected, this, &MiniAppProxyConnection::serverClosed);
    if (m_request->tunnel) {
        m_client->write(TunnelOpen);
    } else {
        m_server->write(m_request->forwarded);
        m_responseHeadPassed = false;
    }
    m_server->write(m_head);
    m_head.clear();
    pump();
}

void MiniAppProxyConnection::pump()
{
    if (m_stage != Stage::Relaying)
        return;
    const qsizetype bound = m_rules.limits.bufferBytes;
    while (m_server->state() == QAbstractSocket::ConnectedState && m_client->bytesAvailable() > 0
           && m_server->bytesToWrite() < bound)
        m_server->write(m_client->read(ReadChunk));
    while (m_client->state() == QAbstractSocket::ConnectedState && m_server->bytesAvailable() > 0
           && m_client->bytesToWrite() < bound)
        passResponse(m_server->read(ReadChunk));

    // A side that has closed and whose bytes have all been passed on ends the other, once that
    // one has taken what is left for it; a peer that takes nothing for a while is let go.
    bool closing = false;
    if (m_server->state() == QAbstractSocket::UnconnectedState && m_server->bytesAvailable() == 0
        && m_client->state() == QAbstractSocket::ConnectedState) {
        if (!m_responseHeadPassed)
            passResponse({}); // an answer cut short in its head goes on as it came
        m_client->disconnectFromHost();
        closing = true;
    }
    if (m_client->state() == QAbstractSocket::UnconnectedState && m_client->bytesAvailable() == 0
        && m_server->state() == QAbstractSocket::ConnectedState) {
        m_server->disconnectFromHost();
        closing = true;
    }
    // pump runs as bytes move, so the time counts from the last of them
    if (closing)
        m_deadline.start(m_rules.limits.headTimeout);
    finishIfClosed();
}

void MiniAppProxyConnection::passResponse(QByteArray bytes)
{
    if (m_responseHeadPassed) {
        m_client->write(bytes);
        return;
    }
    // A plain request's answer says the connection ends after it, so the engine sends its
    // next request on a connection of its own, to the server it is meant for.
    m_responseHead += bytes;
    const qsizetype end = m_responseHead.indexOf(MiniAppProxyHead::End);
    const bool serverDone = bytes.isEmpty();
    if (end < 0 && m_responseHead.size() <= MaxResponseHead && !serverDone)
        return;
    m_responseHeadPassed = true;
    if (end >= 0) {
        m_client->write(MiniAppProxyHead::closing(m_responseHead.left(end + 4)));
        m_client->write(m_responseHead.mid(end + 4));
    } else {
        m_client->write(m_responseHead);
    }
    m_responseHead.clear();
}

void MiniAppProxyConnection::clientClosed()
{
    if (m_stage == Stage::Relaying) {
        pump();
        return;
    }
    // Nothing to pass on any more: the request ends here.
    m_stage = Stage::Ending;
    m_deadline.stop();
    if (m_server)
        m_server->abort();
    finishIfClosed();
}

void MiniAppProxyConnection::serverClosed()
{
    pump();
}

void MiniAppProxyConnection::timedOut()
{
    if (m_stage == Stage::Resolving || m_stage == Stage::Connecting) {
        refuse(504,
               QStringLiteral("Could not connect to ") + m_request->host
                   + QStringLiteral(" in time"));
        return;
    }
    // a head that never came, or a side that never took the rest
    m_stage = Stage::Ending;
    m_client->abort();
    if (m_server)
        m_server->abort();
    finishIfClosed();
}

void MiniAppProxyConnection::refuse(int status, const QString &text)
{
    m_stage = Stage::Ending;
    m_deadline.start(m_rules.limits.headTimeout); // for the answer to be taken
    if (m_server) {
        m_server->disconnect(this);
        m_server->abort();
    }
    m_client->write(MiniAppProxyHead::answer(status, text));
    m_client->disconnectFromHost();
    finishIfClosed();
}

void MiniAppProxyConnection::finishIfClosed()
{
    const bool clientDone = m_client->state() == QAbstractSocket::UnconnectedState;
    const bool serverDone = !m_server || m_server->state() == QAbstractSocket::UnconnectedState;
    if (m_finished || !clientDone || !serverDone)
        return;
    m_finished = true;
    deleteLater();
}
