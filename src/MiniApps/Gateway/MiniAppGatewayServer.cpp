/*
 * Runs the gateway's listener on a thread of its own and joins it to the routes on the main
 * thread. start() builds both, waits for the result of listening and then has the discovery file
 * written; stop() ends the thread before it clears that file. Requests and answers cross between
 * the threads as queued signals, and calls into the listener go through invokeMethod so that they
 * run on its thread. m_thread doubles as the sign that the gateway is up.
 */
#include "MiniAppGatewayServer.h"

#include "Platform/Process/Logging.h"
#include "Storage/AppPaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString QueueName = QStringLiteral("app.brimlet.miniapp-gateway");

} // namespace

MiniAppGatewayServer::MiniAppGatewayServer(const QString &token, QObject *parent)
    : MiniAppGatewayServer(token, Options {}, parent)
{
}

MiniAppGatewayServer::MiniAppGatewayServer(const QString &token, Options options, QObject *parent)
    : QObject(parent)
    , m_token(token)
    , m_options(std::move(options))
    , m_shared(std::make_shared<MiniAppGatewayListener::Shared>())
{
    if (m_options.discoveryFile.isEmpty())
        m_options.discoveryFile = AppPaths::bridgeDiscoveryFile();
}

MiniAppGatewayServer::~MiniAppGatewayServer()
{
    // Destroying a QThread that still runs ends the program, so the thread is stopped before the
    // members go.
    stop();
}

quint16 MiniAppGatewayServer::port() const
{
    return m_shared->port;
}

int MiniAppGatewayServer::openConnectionCount() const
{
    return m_shared->openConnections;
}

std::optional<QString> MiniAppGatewayServer::start(MiniAppGatewayRouting *router)
{
    // Set before the running check, so a second start() on a live gateway swaps the router and
    // leaves the listener, port and token as they are.
    m_routes.setRouter(router);
    if (m_thread)
        return std::nullopt;

    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QueueName);
    m_listener = std::make_unique<MiniAppGatewayListener>(
        MiniAppGatewayListener::Settings {
            m_token,
            {m_options.idleTimeout, m_options.routeTimeout, m_options.requestTimeout},
            m_options.maxConnections},
        m_shared);
    m_listener->moveToThread(m_thread.get());
    connect(m_listener.get(), &MiniAppGatewayListener::routeRequested, &m_routes,
            &MiniAppGatewayRoutes::route, Qt::QueuedConnection);
    connect(&m_routes, &MiniAppGatewayRoutes::answered, m_listener.get(),
            &MiniAppGatewayListener::deliver, Qt::QueuedConnection);
    m_thread->start();

    QString error;
    // Blocks until listen() has run, which keeps the reference to the local error valid. The
    // thread must already be started: without its event loop this call would wait forever.
    QMetaObject::invokeMethod(
        m_listener.get(), [this, &error] { error = m_listener->listen(); },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        // Nothing listens: a file a gone run left behind must not send the extension to it.
        announce(std::nullopt);
        finishThread();
        return error;
    }
    MiniAppBridgeSession session;
    session.port = m_shared->port;
    session.token = m_token;
    // Cut to whole seconds, in UTC: a start at 12:00:00.750 is stamped 12:00:00.
    session.updatedAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    m_session = session;
    announce(session);
    return std::nullopt;
}

void MiniAppGatewayServer::announce(std::optional<MiniAppBridgeSession> session)
{
    const QString path = m_options.discoveryFile;
    const auto probeTimeout = m_options.probeTimeout;
    const bool listening = session.has_value();
    // On the gateway's thread: probing a file's gateway may take a moment, and nobody can reach
    // this gateway before its file is written anyway.
    QMetaObject::invokeMethod(
        m_listener.get(),
        [this, path, probeTimeout, session] {
            const auto existing = MiniAppBridgeSession::read(path);
            // A file naming this gateway's own port cannot be another running gateway's.
            const bool other = existing && (!session || existing->port != session->port);
            if (other && existing->isAnswering(probeTimeout)) {
                qCWarning(lcApp,
                          "Brimlet: another running Brimlet announces its gateway in %s; this "
                          "gateway is not announced.",
                          qPrintable(path));
                // This code runs on the gateway's thread while the object lives on the main one,
                // so the signal is posted there instead of being emitted here.
                QMetaObject::invokeMethod(this, [this] { Q_EMIT announced(false); });
                return;
            }
            // Stale: its run is gone (or it is not a session file at all).
            if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
                QFile::remove(path);
            // Without a session the pass only had a stale file to clear, and it ends without
            // emitting announced.
            if (!session)
                return;
            const auto error = session->write(path);
            if (error)
                qCWarning(lcApp,
                          "Brimlet: the gateway's discovery file %s could not be written: %s",
                          qPrintable(path), qPrintable(*error));
            QMetaObject::invokeMethod(this,
                                      [this, written = !error] { Q_EMIT announced(written); });
        },
        listening ? Qt::QueuedConnection : Qt::BlockingQueuedConnection);
}

void MiniAppGatewayServer::finishThread()
{
    // Queued behind any announce pass still waiting, so that pass ends while this object and the
    // listener exist, and its file is written before stop() comes to clear it.
    QMetaObject::invokeMethod(m_listener.get(), &MiniAppGatewayListener::shutdown,
                              Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Deleted only after wait(): once the thread has finished, no event can still be running in
    // the listener.
    m_listener.reset();
    m_thread.reset();
}

void MiniAppGatewayServer::stop()
{
    if (!m_thread)
        return;
    finishThread();
    // Only a file that still names this gateway's port and token goes: never another's.
    if (m_session)
        m_session->clearIfOwned(m_options.discoveryFile);
    m_session.reset();
}
