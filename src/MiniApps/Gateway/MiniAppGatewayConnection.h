#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class QTcpSocket;

// One connection to the gateway, on the gateway's thread: reads one request within the limits,
// checks its token, hands an authorised request on for routing and writes the one answer, after
// which the connection closes. Emits `finished()` once the socket is closed; its owner then
// deletes it.
//
// Once the answer is written only the sending side is shut and what the client still sends is
// read and dropped until it closes (or for a short while): closing outright with unread bytes
// would reset the connection, and a client still sending a refused body could lose its answer.
class MiniAppGatewayConnection : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // Closes a connection that sends (or, once answered, takes) nothing for this long.
        std::chrono::milliseconds idle;
        // Answers 500 "internal" when the island has not answered by then.
        std::chrono::milliseconds route;
        // Closes a connection whose whole request has not arrived this long after it was
        // accepted, however steadily it trickles in.
        std::chrono::milliseconds request;
    };

    MiniAppGatewayConnection(quint64 id, QTcpSocket *socket, const QString &token, Limits limits,
                             QObject *parent = nullptr);

    quint64 id() const { return m_id; }
    // Still receiving its request (not yet routed or answered).
    bool isReading() const { return m_phase == Phase::Reading; }

    // Sends the whole response and closes; only the first answer counts (a late one from the
    // island after the 500 is dropped).
    void answer(const QByteArray &response);
    // Drops the connection at once, without an answer.
    void abort();

Q_SIGNALS:
    // An authorised request, complete; the connection waits for `answer()`.
    void routeRequested(quint64 id, const QString &method, const QString &path,
                        const QByteArray &body);
    void finished(quint64 id);

private:
    enum class Phase { Reading, Routing, Answered, Lingering, Closed };

    void readReceived();
    void endSending();
    void close();

    quint64 m_id;
    QTcpSocket *m_socket;
    QString m_token;
    Phase m_phase = Phase::Reading;
    QByteArray m_buffer;
    QTimer m_idle;
    QTimer m_requestDeadline;
    QTimer m_routeDeadline;
};
