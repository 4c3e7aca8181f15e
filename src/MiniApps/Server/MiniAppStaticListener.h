#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The file server's side on its own thread: the loopback listener and its connections. Each
// connection reads one request head, gets one answer and is closed (MiniAppStaticConnection). At
// most `maxConnections` are open at once. A client that comes when all are taken pushes out the
// one that has waited longest for its request, so clients that connect and ask nothing (or ask
// a byte at a time) cannot keep a page's requests waiting; only when every one is sending an
// answer do further clients wait in the listen queue until one closes.
class MiniAppStaticListener : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The head must arrive within this, and each step of the answer restarts it.
        std::chrono::milliseconds idleTimeout {10'000};
        // The whole exchange, from the connection on, however slowly the client reads.
        std::chrono::milliseconds responseDeadline {60'000};
        int maxConnections = 128;
    };

    // What the listener's thread and the server's callers share, guarded by `lock`.
    struct Shared
    {
        QMutex lock;
        QWaitCondition settled; // a listen attempt finished
        quint16 port = 0; // 0 while no port is known
        QString root; // the served folder
        QString listenError; // the last attempt's failure
        int finishedAttempts = 0; // listen attempts that have finished
        std::atomic<int> openConnections = 0;
        // the most bytes one answer has had waiting in memory to be sent
        std::atomic<qint64> largestWriteQueue = 0;
    };

    MiniAppStaticListener(std::shared_ptr<Shared> shared, const Limits &limits);
    ~MiniAppStaticListener() override;

public Q_SLOTS:
    // (Re)creates the listener on 127.0.0.1 with a port the system picks, and records the port
    // or the failure.
    void listen();
    // Closes the listener and every connection.
    void shutdown();

private:
    void acceptPending();
    // Ends the oldest connection still waiting for its request; false when there is none.
    bool evictOldestWaiting();

    std::shared_ptr<Shared> m_shared;
    Limits m_limits;
    QPointer<QTcpServer> m_server;
};
