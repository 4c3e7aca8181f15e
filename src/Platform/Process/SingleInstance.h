#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

// Keeps the program to one instance per data folder (and, through the session bus, per user) and
// lets a second launch hand its request to the running one.
//
// A lock file in the data folder it guards decides who runs, whatever bus or runtime folder a
// launch's environment names: every launch on the same data meets at the same lock. The running
// instance holds it and listens on a local socket beside it, so a launch without a session bus
// (or with another one) still finds it and hands it its request. With a session bus the running
// instance also owns the name "app.brimlet.Brimlet" and exports the standard
// org.freedesktop.Application interface on "/app/brimlet/Brimlet" (Activate, ActivateAction,
// Open), so a desktop can bind a key to the action "toggleIsland".
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static inline const QString ServiceName = QStringLiteral("app.brimlet.Brimlet");
    static inline const QString ObjectPath = QStringLiteral("/app/brimlet/Brimlet");
    static inline const QString InterfaceName = QStringLiteral("org.freedesktop.Application");

    struct Options
    {
        QString serviceName = ServiceName;
        QString objectPath = ObjectPath;
        // A named connection to the session bus (tests run two instances in one process);
        // empty means the process's session bus.
        QString busConnectionName;
        bool useSessionBus = true;
        // The data folder the instance works on: the lock file and the socket live in it.
        QString dataDirectory;
    };

    enum class Role { Primary, Secondary };
    enum class Channel { DBus, LocalSocket, None };

    explicit SingleInstance(Options options, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Decides whether this process is the one instance; call once, early.
    Role claim();
    Role role() const { return m_role; }
    // For a launch that cannot run itself (no display): finds a running instance without
    // becoming one. True when one owns the bus name or holds the lock; sendAction() then hands
    // it the request.
    bool findRunning();
    // How a second launch reaches the running instance: the bus when both see the name on it,
    // else the lock file's socket (which the running instance always listens on as well). None
    // when neither the bus nor the lock folder was usable (then this process runs unguarded,
    // which it reports on stderr).
    Channel channel() const { return m_channel; }

    // As the second instance: hands an action ("toggleIsland") to the running one and waits for
    // it to be taken. Returns false when the running instance could not be reached in time.
    bool sendAction(const QString &action, int timeoutMs = 5000);

Q_SIGNALS:
    void activateRequested();
    void actionRequested(const QString &name);
    void openRequested(const QStringList &uris);

private:
    friend class ApplicationAdaptor;
    enum class BusClaim { Owned, OwnedByAnother, Unavailable };
    enum class LockClaim { Held, HeldByAnother, Unusable };
    BusClaim claimBusName();
    LockClaim claimLockFile();
    bool lockHeldByAnother() const;
    bool nameHasOwner();
    void listenLocally();
    bool sendOverBus(const QString &action, int timeoutMs);
    bool sendOverSocket(const QString &action, int timeoutMs);
    QString lockPath() const;
    QString socketPath() const;

    Options m_options;
    Role m_role = Role::Primary;
    Channel m_channel = Channel::None;
    bool m_busObjectRegistered = false;
    bool m_ownsBusName = false;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
