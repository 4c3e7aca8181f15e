/*
 * Puts an object and a service name on a second, named connection to the session bus. The two go
 * up and down separately, so a test can also have the name without the object, or the object
 * without the name.
 */
#include "FakeTrayWatcher.h"

#include <QDBusConnectionInterface>

const QString FakeTrayWatcher::Service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString FakeTrayWatcher::Path = QStringLiteral("/StatusNotifierWatcher");

namespace {
const QString ConnectionName = QStringLiteral("panel");
}

FakeTrayWatcher::FakeTrayWatcher()
    : m_panel(QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName))
{
}

FakeTrayWatcher::~FakeTrayWatcher()
{
    // The reverse of start(): the name goes first, so it never points at a missing object.
    dropName();
    takeDownObject();
    QDBusConnection::disconnectFromBus(ConnectionName);
}

bool FakeTrayWatcher::otherWatcherOnBus()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(Service);
}

bool FakeTrayWatcher::putUpObject()
{
    return m_panel.registerObject(Path, this, QDBusConnection::ExportAllContents);
}

void FakeTrayWatcher::takeDownObject()
{
    m_panel.unregisterObject(Path);
}

bool FakeTrayWatcher::takeName()
{
    return m_panel.registerService(Service);
}

bool FakeTrayWatcher::dropName()
{
    return m_panel.unregisterService(Service);
}
