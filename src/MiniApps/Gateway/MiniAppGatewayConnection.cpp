#include "MiniAppGatewayConnection.h"

#include "MiniApps/Gateway/MiniAppGatewayRequest.h"
#include "MiniApps/Gateway/MiniAppGatewayResponse.h"

#include <QTcpSocket>

#include <algorithm>
#include <sys/socket.h>

namespace {

// How long a client that got its answer may go on sending before the connection is dropped.
constexpr std::chrono::milliseconds LingerTime {2000};

} // namespace

MiniAppGatewayConnection::MiniAppGatewayConnection(quint64 id, QTcpSocket *socket,
                                                   const QString &token, Limits limits,
                                                   QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_socket(socket)
    , m_token(token)
{
    socket->setParent(this);

    m_idle.setSingleShot(true);
    m_idle.setInterval(limits.idle);
    connect(&m_idle, &QTimer::timeout, this, &MiniAppGatewayConnection::abort);
    m_idle.start();

    m_requestDeadline.setSingleShot(true);
    m_requestDeadline.setInterval(limits.request);
    connect(&m_requestDeadline, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::Reading)
            abort();
    });
    m_requestDeadline.start();

    m_routeDeadline.setSingleShot(true);
    m_routeDeadline.setInterval(limits.route);
    connect(&m_routeDeadline, &QTimer::timeout, this, [this] {
        answer(MiniAppGatewayResponse::error(500, QStringLiteral("internal")).toHttp());
    });

    connect(socket, &QTcpSocket::readyRead, this, &MiniAppGatewayConnection::readReceived);
    // Progress of the answer keeps a slow reader connected; a reader that takes nothing for the
    // idle time is dropped.
    connect(socket, &QTcpSocket::bytesWritten, &m_idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::disconnected, this, &MiniAppGatewayConnection::close);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        // A peer that ends its side before its request is complete gets no answer; an answer
        // under way is left to finish (or to the idle time).
        if (m_phase == Phase::Reading)
            abort();
    });
}

void MiniAppGatewayConnection::readReceived()
{
    if (m_phase != Phase::Reading) {
        m_socket->readAll(); // anything after the request is not read
        return;
    }
    m_buffer += m_socket->readAll();
    m_idle.start();

    const MiniAppGatewayRequest request = MiniAppGatewayRequest::parse(m_buffer);
    switch (request.outcome) {
    case MiniAppGatewayRequest::Outcome::Incomplete:
        return;
    case MiniAppGatewayRequest::Outcome::Refused:
        answer(MiniAppGatewayResponse::error(400, request.error).toHttp());
        return;
    case MiniAppGatewayRequest::Outcome::Complete:
        break;
    }
    m_buffer.clear();
    if (!request.isAuthorized(m_token)) {
        answer(MiniAppGatewayResponse::error(401, QStringLiteral("unauthorized")).toHttp());
        return;
    }
    m_phase = Phase::Routing;
    m_requestDeadline.stop();
    m_idle.stop(); // the island has its own, longer deadline
    m_routeDeadline.start();
    Q_EMIT routeRequested(m_id, request.method, request.path, request.body);
}

void MiniAppGatewayConnection::answer(const QByteArray &response)
{
    if (m_phase != Phase::Reading && m_phase != Phase::Routing)
        return;
    m_phase = Phase::Answered;
    m_buffer.clear();
    m_requestDeadline.stop();
    m_routeDeadline.stop();
    m_idle.start();
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() == 0)
            endSending();
    });
    m_socket->write(response);
}

void MiniAppGatewayConnection::endSending()
{
    if (m_phase != Phase::Answered)
        return;
    m_phase = Phase::Lingering;
    // The client reads the answer to its end and closes; a client that does not is dropped.
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    disconnect(m_socket, &QTcpSocket::bytesWritten, &m_idle, nullptr);
    m_idle.start(std::min(LingerTime, std::chrono::milliseconds(m_idle.interval())));
}

void MiniAppGatewayConnection::abort()
{
    if (m_phase == Phase::Closed)
        return;
    m_socket->abort(); // emits disconnected() when it was connected
    close();
}

void MiniAppGatewayConnection::close()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    m_idle.stop();
    m_requestDeadline.stop();
    m_routeDeadline.stop();
    Q_EMIT finished(m_id);
}
