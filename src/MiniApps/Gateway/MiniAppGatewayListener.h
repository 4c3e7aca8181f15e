#pragma once

#include "MiniApps/Gateway/MiniAppGatewayConnection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>

class QTcpServer;

// The gateway's side on its own thread: the loopback listener and its connections. Authorised
// requests leave through `routeRequested` (to the main thread) and their answers come back
// through `deliver()`.
class MiniAppGatewayListener : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString token;
        MiniAppGatewayConnection::Limits limits;
        // Connections open at once; a new one past it pushes out the oldest one still reading
        // its request, so idle or slow clients cannot keep the others out.
        int maxConnections;
    };

    // What the listener's thread and the server's callers share.
    struct Shared
    {
        std::atomic<quint16> port = 0;
        std::atomic<int> openConnections = 0;
    };

    MiniAppGatewayListener(Settings settings, std::shared_ptr<Shared> shared);
    ~MiniAppGatewayListener() override;

    // Listens on 127.0.0.1 on a port the system picks; the error text when that fails.
    QString listen();
    // Closes the listener and every connection.
    void shutdown();

public Q_SLOTS:
    void deliver(quint64 requestId, const QByteArray &response);

Q_SIGNALS:
    void routeRequested(quint64 requestId, const QString &method, const QString &path,
                        const QByteArray &body);

private:
    void acceptPending();
    void makeRoom();

    Settings m_settings;
    std::shared_ptr<Shared> m_shared;
    QPointer<QTcpServer> m_server;
    QHash<quint64, MiniAppGatewayConnection *> m_connections;
    quint64 m_nextId = 1;
};
