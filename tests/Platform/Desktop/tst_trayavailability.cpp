/*
 * Checks that the shared tray availability follows a watcher's name on the session bus. The test
 * plays the panel from a second connection: it puts up a watcher object, takes the name, gives it
 * up again, and waits for the answer to change each time.
 */
#include "Platform/Desktop/TrayAvailability.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QtTest>

// A stand-in for the tray host's watcher that panels put on the session bus.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    // Read over the bus as IsStatusNotifierHostRegistered; true says that a panel is there to draw
    // the icons.
    bool hostRegistered() const { return true; }
};

class TestTrayAvailability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsATrayHostComingAndGoing()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(service))
            QSKIP("a real tray watcher runs on this bus");

        TrayAvailability &tray = TrayAvailability::shared();
        QVERIFY(!tray.isAvailable()); // offscreen, and no watcher yet
        QSignalSpy changes(&tray, &TrayAvailability::availableChanged);

        // The panel's own connection, as another program would hold it.
        QDBusConnection panel
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
        FakeStatusNotifierWatcher watcher;
        // The object goes up before the name is taken, so whoever reacts to the name can read the
        // property at once.
        QVERIFY(panel.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                     QDBusConnection::ExportAllProperties));
        QVERIFY(panel.registerService(service));
        QTRY_VERIFY(tray.isAvailable());

        QVERIFY(panel.unregisterService(service));
        QTRY_VERIFY(!tray.isAvailable());
        // One change for the watcher coming and one for it going, with no flicker between.
        QCOMPARE(changes.count(), 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
    }
};

QTEST_MAIN(TestTrayAvailability)
#include "tst_trayavailability.moc"
