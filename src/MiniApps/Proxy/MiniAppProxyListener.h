#pragma once

#include "MiniApps/Bridge/MiniAppHostLookup.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The forward proxy's side on its own thread: the loopback listener and its connections
// (MiniAppProxyConnection). It serves this process alone: a connection made by any other
// program on this computer is closed unanswered. At most `maxConnections` are open at once;
// further ones wait in the listen queue until one closes.
class MiniAppProxyListener : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The request head: its size, and the time it may take to arrive.
        qsizetype headBytes = 16 * 1024;
        std::chrono::milliseconds headTimeout {10'000};
        // Finding the server's addresses and connecting to one of them.
        std::chrono::milliseconds connectTimeout {30'000};
        // What one direction may hold in memory before the other side is read no further.
        qsizetype bufferBytes = 1024 * 1024;
        int maxConnections = 256;
    };

    // What a connection goes by; a copy is taken as each connection starts.
    struct Rules
    {
        MiniAppHostLookup::Resolver resolver;
        MiniAppHostLookup::AddressPolicy policy;
        // The file server's port (0 while it has none): names under localhost reach it there on
        // 127.0.0.1, and nowhere else.
        std::function<quint16()> localServerPort;
        Limits limits;
    };

    // What the listener's thread and the proxy's callers share.
    struct Shared
    {
        QMutex lock; // guards `rules`
        Rules rules;
        std::atomic<int> openConnections = 0;
    };

    explicit MiniAppProxyListener(std::shared_ptr<Shared> shared);
    ~MiniAppProxyListener() override;

public Q_SLOTS:
    // Listens on 127.0.0.1 on a port the system picks; the port, or 0 when it cannot.
    quint16 listen();
    // Closes the listener and every connection.
    void shutdown();

private:
    void acceptPending();
    Rules rules() const;

    std::shared_ptr<Shared> m_shared;
    QPointer<QTcpServer> m_server;
};
