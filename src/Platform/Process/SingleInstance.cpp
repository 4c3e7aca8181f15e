/*
 * Decides through a lock file, and a bus name where there is a bus, whether this process is the
 * running instance, and passes requests from a second launch to it. claim() or findRunning() comes
 * first: it sets the role and the channel that sendAction() later uses. On the running side,
 * requests arrive through the D-Bus adaptor or the local socket and leave as the same signals of
 * SingleInstance, so receivers need not know the way they came. On the sending side, both ways
 * block the caller until an answer, an error or the time-out.
 */
#include "SingleInstance.h"

#include "Logging.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

constexpr int MaxRequestBytes = 256;
// Counted from the moment a connection is accepted; bytes that arrive later do not extend it.
constexpr int IdleConnectionMs = 10'000;
constexpr int ConnectRetryMs = 50;

// Called anew wherever the bus is needed, as no connection is kept in a member. Qt hands back the
// existing connection when the name is already in use, so repeated calls work on the same one.
QDBusConnection busFor(const SingleInstance::Options &options)
{
    if (options.busConnectionName.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, options.busConnectionName);
}

} // namespace

// The org.freedesktop.Application interface on the running instance's object path.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance *owner)
        : QDBusAbstractAdaptor(owner)
        , m_owner(owner)
    {
    }

public Q_SLOTS:
    void Activate(const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        Q_EMIT m_owner->activateRequested();
    }
    // The name is passed on unchecked, and parameters are dropped. Qt sends the D-Bus reply after
    // the slot returns, so directly connected receivers run before the sender's sendOverBus() gets
    // its answer.
    void ActivateAction(const QString &actionName, const QVariantList &parameter,
                        const QVariantMap &platformData)
    {
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
        Q_EMIT m_owner->actionRequested(actionName);
    }
    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        Q_EMIT m_owner->openRequested(uris);
    }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

SingleInstance::~SingleInstance()
{
    // The socket closes here, while the lock is still held: m_lock is released when the members
    // are destroyed, after this body. The next instance can therefore not take the lock and listen
    // on the same path before this one has let go of it.
    if (m_server)
        m_server->close();
    if (m_ownsBusName) {
        QDBusConnection bus = busFor(m_options);
        bus.unregisterObject(m_options.objectPath);
        bus.unregisterService(m_options.serviceName);
    }
    if (!m_options.busConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_options.busConnectionName);
}

// Takes the lock, then the bus name, and derives role and channel from the two results. Lock and
// name both taken gives Primary over DBus, with the socket open as well. Lock taken without a bus
// gives Primary over LocalSocket. Lock unusable but name taken gives Primary over DBus without a
// socket. Neither usable still gives Primary, but with Channel::None.
SingleInstance::Role SingleInstance::claim()
{
    // The lock first: it is the one thing every launch of this user sees, with a bus or without.
    const LockClaim lock = claimLockFile();
    if (lock == LockClaim::HeldByAnother) {
        m_role = Role::Secondary;
        m_channel
            = m_options.useSessionBus && nameHasOwner() ? Channel::DBus : Channel::LocalSocket;
        return m_role;
    }
    const BusClaim bus = m_options.useSessionBus ? claimBusName() : BusClaim::Unavailable;
    if (bus == BusClaim::OwnedByAnother) {
        // A running instance that took no lock (an older build); it alone answers.
        m_lock.reset();
        m_role = Role::Secondary;
        m_channel = Channel::DBus;
        return m_role;
    }
    m_role = Role::Primary;
    if (lock == LockClaim::Held)
        listenLocally();
    m_channel = bus == BusClaim::Owned ? Channel::DBus
        : lock == LockClaim::Held      ? Channel::LocalSocket
                                       : Channel::None;
    if (m_channel == Channel::None)
        qCWarning(lcSingleInstance,
                  "Brimlet: running without a guard against a second "
                  "instance.");
    return m_role;
}

// A missing bus and a failed query both count as no owner, so the callers go on to the lock file
// instead of stopping.
bool SingleInstance::nameHasOwner()
{
    QDBusConnection bus = busFor(m_options);
    if (!bus.isConnected())
        return false;
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(m_options.serviceName);
    return owned.isValid() && owned.value();
}

SingleInstance::BusClaim SingleInstance::claimBusName()
{
    QDBusConnection bus = busFor(m_options);
    if (!bus.isConnected()) {
        qCInfo(lcSingleInstance,
               "Brimlet: no D-Bus session bus (%s); the lock file's socket "
               "takes a second launch's request.",
               qPrintable(bus.lastError().message()));
        return BusClaim::Unavailable;
    }

    // The object goes up before the name, so nobody reaches the name without the interface.
    new ApplicationAdaptor(this);
    m_busObjectRegistered
        = bus.registerObject(m_options.objectPath, this, QDBusConnection::ExportAdaptors);
    // With DontQueueService the bus answers at once instead of lining this process up for the
    // name, and DontAllowReplacement keeps a later launch from taking it over. An answer other
    // than ServiceRegistered thus means that another process owns the name.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus.interface()->registerService(m_options.serviceName,
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcSingleInstance,
                  "Brimlet: cannot ask the session bus for the name %s (%s); "
                  "the lock file's socket takes a second launch's request.",
                  qPrintable(m_options.serviceName), qPrintable(reply.error().message()));
        bus.unregisterObject(m_options.objectPath);
        return BusClaim::Unavailable;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(m_options.objectPath);
        return BusClaim::OwnedByAnother;
    }
    m_ownsBusName = true;
    if (!m_busObjectRegistered)
        qCWarning(lcSingleInstance,
                  "Brimlet: the D-Bus object %s could not be exported; "
                  "actions from other programs will not arrive.",
                  qPrintable(m_options.objectPath));
    return BusClaim::Owned;
}

QString SingleInstance::lockPath() const
{
    return m_options.dataDirectory + QStringLiteral("/instance.lock");
}

QString SingleInstance::socketPath() const
{
    return m_options.dataDirectory + QStringLiteral("/instance.socket");
}

SingleInstance::LockClaim SingleInstance::claimLockFile()
{
    const QString folder = m_options.dataDirectory;
    // An empty folder is refused first, since lockPath() would then point into the root directory.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcSingleInstance,
                  "Brimlet: cannot create the data folder %s for the instance "
                  "lock.",
                  qPrintable(folder));
        return LockClaim::Unusable;
    }
    // The lock and the socket live in this folder, so it is closed to other users before either is
    // created.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock is stale only when its process is gone, never by age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return LockClaim::Held;
    // The error must be read before reset() destroys the lock object. LockFailedError means that
    // another holder exists; other errors, such as a folder that cannot be written, say nothing
    // about a second instance and give Unusable.
    const bool heldByAnother = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    if (heldByAnother)
        return LockClaim::HeldByAnother;
    qCWarning(lcSingleInstance, "Brimlet: cannot write the instance lock in %s.",
              qPrintable(folder));
    return LockClaim::Unusable;
}

bool SingleInstance::lockHeldByAnother() const
{
    // Without a lock file there is no holder, and returning here avoids creating one just to look.
    if (m_options.dataDirectory.isEmpty() || !QFileInfo::exists(lockPath()))
        return false;
    // Taken for a moment and given back at once: only a live holder keeps it from us.
    QLockFile probe(lockPath());
    probe.setStaleLockTime(0);
    return !probe.tryLock(0) && probe.error() == QLockFile::LockFailedError;
}

// Takes neither the lock nor the bus name for keeps, so a normal launch can still become the
// primary afterwards. The role turns Secondary even when nothing is found; the return value and
// the channel tell the difference.
bool SingleInstance::findRunning()
{
    m_role = Role::Secondary;
    if (m_options.useSessionBus && nameHasOwner())
        m_channel = Channel::DBus;
    else if (lockHeldByAnother())
        m_channel = Channel::LocalSocket;
    else
        m_channel = Channel::None;
    return m_channel != Channel::None;
}

void SingleInstance::listenLocally()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left here belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        qCWarning(lcSingleInstance,
                  "Brimlet: cannot listen on %s (%s); a second launch will not "
                  "reach this instance.",
                  qPrintable(socketPath()), qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        // Several connections may be waiting behind one signal, so the queue is emptied.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Ends connections that never send a full line. With the socket as context, the timer
            // lapses if the socket is deleted earlier.
            QTimer::singleShot(IdleConnectionMs, socket, [socket] { socket->abort(); });
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces, so nothing is read before its newline is there.
                // A sender that passes 256 bytes without a newline is cut off, which bounds what
                // is buffered for it.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > MaxRequestBytes)
                        socket->abort();
                    return;
                }
                const QString line = QString::fromUtf8(socket->readLine(MaxRequestBytes)).trimmed();
                // The answer goes out before the line is looked at: it tells the sender that the
                // request arrived, not that the action is known or done.
                socket->write("ok\n");
                socket->disconnectFromServer();
                // "action toggleIsland" loses its first 7 characters, the word and the space, and
                // is emitted as actionRequested("toggleIsland").
                if (line == QLatin1String("activate"))
                    Q_EMIT activateRequested();
                else if (line.startsWith(QLatin1String("action ")))
                    Q_EMIT actionRequested(line.mid(7));
                else
                    qCWarning(lcSingleInstance,
                              "Brimlet: ignored an unknown request from a "
                              "second launch.");
            });
        }
    });
}

// Needs claim() or findRunning() beforehand: until one of them has run, the channel is None and
// the result is false.
bool SingleInstance::sendAction(const QString &action, int timeoutMs)
{
    switch (m_channel) {
    case Channel::DBus:
        return sendOverBus(action, timeoutMs);
    case Channel::LocalSocket:
        return sendOverSocket(action, timeoutMs);
    case Channel::None:
        return false;
    }
    return false;
}

bool SingleInstance::sendOverBus(const QString &action, int timeoutMs)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(m_options.serviceName, m_options.objectPath, InterfaceName,
                                         QStringLiteral("ActivateAction"));
    // Action name, parameter list and platform data, in the order and types of the ActivateAction
    // slot; Qt matches the slot by this signature.
    call << action << QVariantList {} << QVariantMap {};
    // BlockWithGui keeps this thread's events flowing while waiting, so the running instance may
    // even live in this process (tests).
    const QDBusMessage reply = busFor(m_options).call(call, QDBus::BlockWithGui, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcSingleInstance, "Brimlet: the running instance did not take \"%s\": %s",
                  qPrintable(action), qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

// Runs a local event loop that connects, writes one line and collects the answer up to its
// newline. The single timer covers connecting, retries and waiting together: with 5000 ms and a
// retry every 50 ms, there is room for at most about 100 attempts.
bool SingleInstance::sendOverSocket(const QString &action, int timeoutMs)
{
    // The socket is declared before the loop and so destroyed after it. The loop is the context of
    // the handlers, so signals sent while the socket closes no longer reach lambdas whose captured
    // variables are gone.
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop,
            [&] { socket.write("action " + action.toUtf8() + '\n'); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.contains('\n'))
            loop.quit();
    });
    // The running instance takes the lock a moment before it listens: a launch in that moment
    // tries again until its time is up.
    connect(&socket, &QLocalSocket::errorOccurred, &loop,
            [&](QLocalSocket::LocalSocketError error) {
                // Either the socket file does not exist yet, or it exists and nobody listens on
                // it. Other errors end the wait, and so does a socket that is not unconnected,
                // because connectToServer() cannot start again from there.
                const bool notListeningYet = error == QLocalSocket::ServerNotFoundError
                    || error == QLocalSocket::ConnectionRefusedError;
                if (!notListeningYet || socket.state() != QLocalSocket::UnconnectedState) {
                    loop.quit();
                    return;
                }
                QTimer::singleShot(ConnectRetryMs, &socket,
                                   [&] { socket.connectToServer(socketPath()); });
            });
    socket.connectToServer(socketPath());
    timeout.start(timeoutMs);
    loop.exec();
    // The answer decides, not the socket's error: the other side disconnects right after
    // answering, which can itself be reported as an error.
    if (answer.startsWith("ok"))
        return true;
    qCWarning(lcSingleInstance, "Brimlet: the running instance did not take \"%s\": %s",
              qPrintable(action),
              qPrintable(socket.error() == QLocalSocket::UnknownSocketError
                             ? QStringLiteral("no answer in time")
                             : socket.errorString()));
    return false;
}

#include "SingleInstance.moc"
