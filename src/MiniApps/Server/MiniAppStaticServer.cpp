/*
 * Runs the listener on a thread of its own and builds the URLs that lead to it. Callers and that
 * thread meet in the shared state: ensureStarted() queues a listen call and sleeps until the
 * attempt is recorded or the wait runs out. The thread and listener pointers are not covered by
 * the lock, so starting and stopping belong to one calling thread at a time.
 */
#include "MiniAppStaticServer.h"

#include "MiniApps/MiniAppOrigin.h"
#include "Storage/AppPaths.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QStringList>

namespace {

const QString QueueName = QStringLiteral("app.brimlet.miniapp-static");

} // namespace

MiniAppStaticServer::MiniAppStaticServer(std::function<QString()> root, Limits limits)
    : m_root(std::move(root))
    , m_limits(limits)
    , m_shared(std::make_shared<MiniAppStaticListener::Shared>())
{
}

MiniAppStaticServer::~MiniAppStaticServer()
{
    // A QThread must not be destroyed while it runs, so it is ended before the members go.
    stop();
}

MiniAppStaticServer &MiniAppStaticServer::shared()
{
    static MiniAppStaticServer server(&AppPaths::miniAppsDirectory);
    return server;
}

quint16 MiniAppStaticServer::port() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->port;
}

int MiniAppStaticServer::openConnectionCount() const
{
    // An atomic, so it is read without the lock.
    return m_shared->openConnections;
}

qint64 MiniAppStaticServer::largestWriteQueue() const
{
    return m_shared->largestWriteQueue;
}

bool MiniAppStaticServer::ensureStarted(const QString &rootPath, MiniAppStaticServerError *error)
{
    QMutexLocker locker(&m_shared->lock);
    m_shared->root = rootPath;
    if (m_shared->port != 0)
        return true;
    // With 3 attempts finished, this call waits for the count to reach 4, so the failure of an
    // earlier attempt is not taken for its own.
    const int attempt = m_shared->finishedAttempts + 1;
    locker.unlock();

    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QueueName);
        m_listener = std::make_unique<MiniAppStaticListener>(m_shared, m_limits);
        // From here on the listener's queued slots run on the new thread, and the socket server
        // made in listen() belongs to that thread too.
        m_listener->moveToThread(m_thread.get());
        m_thread->start();
    }
    QMetaObject::invokeMethod(m_listener.get(), &MiniAppStaticListener::listen,
                              Qt::QueuedConnection);

    locker.relock();
    QDeadlineTimer deadline(StartWait);
    // The condition is checked under the lock before sleeping, so a result recorded in the
    // meantime is not missed. The deadline spans all rounds, so early wake-ups do not lengthen the
    // wait.
    while (m_shared->port == 0 && m_shared->finishedAttempts < attempt) {
        if (!m_shared->settled.wait(&m_shared->lock, deadline))
            break;
    }
    if (m_shared->port != 0)
        return true;
    if (error) {
        if (m_shared->finishedAttempts >= attempt && !m_shared->listenError.isEmpty())
            *error = {MiniAppStaticServerError::Case::Listener, m_shared->listenError};
        else
            *error = {MiniAppStaticServerError::Case::NotReady, {}};
    }
    return false;
}

void MiniAppStaticServer::stop()
{
    if (!m_thread)
        return;
    // Sockets have to be closed on their own thread, so this blocks until shutdown() has run
    // there. Calling stop() from that thread would deadlock.
    QMetaObject::invokeMethod(m_listener.get(), &MiniAppStaticListener::shutdown,
                              Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Deleted after the thread has ended, when no event can still reach the listener.
    m_listener.reset();
    m_thread.reset();
}

QString MiniAppStaticServer::sanitizePathComponent(const QString &text)
{
    QStringList kept;
    for (const QString &piece : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".") || piece == QLatin1String("..")
            || piece.contains(QLatin1Char(':')) || piece.contains(QLatin1Char('\\')))
            continue;
        // A ".." is dropped, not resolved: "a/../b" gives "a/b".
        kept.append(piece);
    }
    return kept.join(QLatin1Char('/'));
}

std::optional<QUrl> MiniAppStaticServer::entryURL(const QString &appId,
                                                  const QString &entryFileName,
                                                  MiniAppStaticServerError *error)
{
    // Comes first because the URL below needs the port.
    if (!ensureStarted(m_root(), error))
        return std::nullopt;
    const QString app = sanitizePathComponent(appId);
    const QString entry = sanitizePathComponent(entryFileName);
    if (app.isEmpty() || entry.isEmpty()) {
        if (error)
            *error = {MiniAppStaticServerError::Case::BadURL, {}};
        return std::nullopt;
    }
    QByteArray path;
    // Encoded piece by piece so the slashes between pieces survive: "my page.html" becomes
    // "/my%20page.html".
    for (const QString &piece : (app + QLatin1Char('/') + entry).split(QLatin1Char('/')))
        path += '/' + QUrl::toPercentEncoding(piece);
    const QUrl url = QUrl::fromEncoded("http://" + MiniAppOrigin::hostFor(app).toUtf8() + ':'
                                           + QByteArray::number(port()) + path,
                                       QUrl::StrictMode);
    if (!url.isValid()) {
        if (error)
            *error = {MiniAppStaticServerError::Case::BadURL, {}};
        return std::nullopt;
    }
    return url;
}
