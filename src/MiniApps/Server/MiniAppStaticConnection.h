#pragma once

#include "MiniApps/Server/MiniAppStaticListener.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

// One connection of the file server: it reads one request head, sends one answer and closes.
// A file is sent a chunk at a time as the client takes it, so a client that does not read holds
// at most one chunk in memory. The head must come within the idle time (each step of the answer
// restarts it), and the whole exchange must be done within the response deadline, however slowly
// the client keeps reading. It deletes itself when the connection ends.
class MiniAppStaticConnection : public QObject
{
    Q_OBJECT

public:
    // What is read from the file at a time, and the most the socket may have waiting before
    // more is read.
    static constexpr qint64 ChunkBytes = 64 * 1024;

    // Takes `socket` over (it becomes the connection's child).
    MiniAppStaticConnection(QTcpSocket *socket,
                            std::shared_ptr<MiniAppStaticListener::Shared> shared,
                            const MiniAppStaticListener::Limits &limits, QObject *parent);
    ~MiniAppStaticConnection() override;

    // Ends the connection at once; it no longer counts as open.
    void abort();
    // Open, and its request has not come whole yet.
    bool isWaitingForRequest() const { return m_open && !m_answered; }

private:
    void readHead();
    void sendMore();
    void noteQueued();

    QTcpSocket *m_socket;
    std::shared_ptr<MiniAppStaticListener::Shared> m_shared;
    QTimer m_idle;
    QTimer m_deadline;
    QByteArray m_head;
    bool m_answered = false;
    bool m_open = true; // counted in the open connections
    std::unique_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
};
