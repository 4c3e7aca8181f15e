/*
 * Answers settings reads over D-Bus from a hash of "group/key" strings, on a worker thread, so
 * that a caller blocking in the test's thread still gets its reply. Values go in with set() before
 * serve() moves the object to that thread; afterwards change() does its work on the thread itself,
 * so the hash needs no lock. PrivateBus starts a daemon to connect to, and closes the connections
 * it handed out before killing it.
 */
#include "FakePortalSettings.h"

namespace {

const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr int DaemonStartMs = 5000;

QString entry(const QString &group, const QString &key)
{
    return group + QLatin1Char('/') + key;
}

} // namespace

FakePortalSettings::~FakePortalSettings()
{
    if (m_bus) {
        m_bus->unregisterObject(PortalPath);
        // back to the test's thread, where it ends
        QThread *home = QThread::currentThread();
        // Only the thread an object lives in can move it elsewhere, so the move runs there and is
        // waited for. It has to come before quit(): a stopped event loop would never run the call,
        // and the wait would not end.
        QMetaObject::invokeMethod(
            this, [this, home] { moveToThread(home); }, Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

bool FakePortalSettings::serve(QDBusConnection &bus)
{
    // the bus relays no signal with a variant before the type is registered; a reader that
    // subscribed earlier has not been helped by this
    qRegisterMetaType<QDBusVariant>();
    const bool registered = bus.registerObject(PortalPath, this,
                                               QDBusConnection::ExportScriptableSlots
                                                   | QDBusConnection::ExportScriptableSignals);
    if (!registered || !bus.registerService(PortalService))
        return false;
    m_bus = bus;
    m_thread.start();
    moveToThread(&m_thread);
    return true;
}

void FakePortalSettings::set(const QString &group, const QString &key, const QVariant &value)
{
    m_values.insert(entry(group, key), value);
}

void FakePortalSettings::change(const QString &group, const QString &key, const QVariant &value)
{
    // Blocks until the value is stored and the signal emitted. It needs the running worker thread,
    // and would deadlock if called from that thread.
    QMetaObject::invokeMethod(
        this,
        [=, this] {
            m_values.insert(entry(group, key), value);
            Q_EMIT SettingChanged(group, key, QDBusVariant(value));
        },
        Qt::BlockingQueuedConnection);
}

QDBusVariant FakePortalSettings::Read(const QString &group, const QString &key)
{
    m_reads.fetchAndAddRelease(1);
    const auto found = m_values.constFind(entry(group, key));
    if (found == m_values.constEnd()) {
        // The error is the reply; the empty value returned after it is not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // Without a line in time the address stays empty.
    if (m_daemon.waitForReadyRead(DaemonStartMs))
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_names.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
