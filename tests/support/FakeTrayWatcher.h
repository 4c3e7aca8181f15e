#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A panel's tray watcher, on a connection of its own to the session bus as another program's
// would be: it takes items, says whether a panel draws them, and can tell that one started or
// stopped.
// Put up with start(); the name and object go with it.
class FakeTrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    static const QString Service;
    static const QString Path;

    FakeTrayWatcher();
    ~FakeTrayWatcher() override;

    // Whether another watcher holds the name on this bus (a real panel's).
    static bool otherWatcherOnBus();

    // Puts up the object, then takes the name.
    bool start() { return putUpObject() && takeName(); }
    bool putUpObject();
    void takeDownObject();
    bool takeName();
    bool dropName();

    QStringList items;
    bool host = true; // whether a panel draws the items

    bool hostRegistered() const { return host; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service) { items << service; }

Q_SIGNALS:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusConnection m_panel {QString()};
};
