/*
 * Answers one request on a socket, then closes it. Received bytes gather in m_head until
 * MiniAppStaticResponse makes an answer of them; readHead writes that answer, and sendMore follows
 * with the file, called again whenever the socket reports bytes written. The timers and early
 * errors end in abort, a normal finish in disconnectFromHost, and both lead to deleteLater. The
 * shared count of open connections rises in the constructor and falls once, in abort or the
 * destructor.
 */
#include "MiniAppStaticConnection.h"

#include "MiniApps/Server/MiniAppStaticResponse.h"

#include <QTcpSocket>

MiniAppStaticConnection::MiniAppStaticConnection(
    QTcpSocket *socket, std::shared_ptr<MiniAppStaticListener::Shared> shared,
    const MiniAppStaticListener::Limits &limits, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_shared(std::move(shared))
{
    ++m_shared->openConnections;
    socket->setParent(this);

    m_idle.setSingleShot(true);
    m_idle.setInterval(limits.idleTimeout);
    connect(&m_idle, &QTimer::timeout, this, &MiniAppStaticConnection::abort);
    m_idle.start();
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(limits.responseDeadline);
    connect(&m_deadline, &QTimer::timeout, this, &MiniAppStaticConnection::abort);
    m_deadline.start();

    connect(socket, &QTcpSocket::readyRead, this, &MiniAppStaticConnection::readHead);
    // Only written bytes restart the idle timer, so a head arriving in small pieces gains no time.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        m_idle.start();
        sendMore();
    });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A client that waited in the queue may have sent its request already.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &MiniAppStaticConnection::readHead, Qt::QueuedConnection);
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        // A peer that stops sending before the head is complete gets no answer; an answer
        // already under way is left to finish (or to the idle time and the deadline).
        if (!m_answered && m_socket->state() != QAbstractSocket::UnconnectedState)
            abort();
    });
}

MiniAppStaticConnection::~MiniAppStaticConnection()
{
    if (m_open)
        --m_shared->openConnections;
}

void MiniAppStaticConnection::abort()
{
    // The destructor runs after this and would otherwise lower the count again.
    if (m_open) {
        m_open = false;
        --m_shared->openConnections;
    }
    m_idle.stop();
    m_deadline.stop();
    m_file.reset();
    m_socket->abort();
    deleteLater();
}

void MiniAppStaticConnection::readHead()
{
    if (m_answered) {
        m_socket->readAll(); // a request body or a second request is never read
        return;
    }
    m_head += m_socket->readAll();
    QString root;
    {
        // The root is copied so the lock is not held while the answer is made.
        QMutexLocker locker(&m_shared->lock);
        root = m_shared->root;
    }
    std::optional<MiniAppStaticResponse::Answer> answer
        = MiniAppStaticResponse::forReceived(m_head, root);
    // Without an answer the bytes stay in m_head, and the next readyRead adds to them.
    if (!answer)
        return;
    m_answered = true;
    m_head.clear();
    if (!answer->filePath.isEmpty()) {
        auto file = std::make_unique<QFile>(answer->filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            // m_fileLeft is still 0 here, so sendMore closes once the error has gone out.
            answer->bytes = MiniAppStaticResponse::error(404);
        } else {
            m_file = std::move(file);
            m_fileLeft = answer->fileSize;
        }
    }
    m_socket->write(answer->bytes);
    noteQueued();
    sendMore();
}

void MiniAppStaticConnection::sendMore()
{
    if (!m_answered || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The queue is tested before the read: with 65535 bytes waiting, a full chunk of 65536 still
    // goes in, making 131071.
    while (m_file && m_fileLeft > 0 && m_socket->bytesToWrite() < ChunkBytes) {
        const QByteArray chunk = m_file->read(std::min(ChunkBytes, m_fileLeft));
        if (chunk.isEmpty()) {
            // The file shrank or failed under us: the promised length cannot be kept.
            abort();
            return;
        }
        m_fileLeft -= chunk.size();
        m_socket->write(chunk);
        noteQueued();
    }
    if (m_fileLeft == 0 && m_socket->bytesToWrite() == 0) {
        m_file.reset();
        m_socket->disconnectFromHost();
    }
}

void MiniAppStaticConnection::noteQueued()
{
    const qint64 queued = m_socket->bytesToWrite();
    qint64 largest = m_shared->largestWriteQueue.load();
    // A failed exchange reloads largest: with 70000 queued, finding 90000 there ends the loop and
    // keeps the higher mark.
    while (queued > largest
           && !m_shared->largestWriteQueue.compare_exchange_weak(largest, queued)) { }
}
