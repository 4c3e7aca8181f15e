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
// connection reads one request head, gets one answer and is closed.
class MiniAppStaticListener : public QObject
{
    Q_OBJECT

public:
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
    };

    MiniAppStaticListener(std::shared_ptr<Shared> shared, std::chrono::milliseconds idleTimeout);
    ~MiniAppStaticListener() override;

public Q_SLOTS:
    // (Re)creates the listener on 127.0.0.1 with a port the system picks, and records the port
    // or the failure.
    void listen();
    // Closes the listener and every connection.
    void shutdown();

private:
    void acceptPending();
    void serve(QTcpSocket *socket);
    QString root() const;

    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_idleTimeout;
    QPointer<QTcpServer> m_server;
};
