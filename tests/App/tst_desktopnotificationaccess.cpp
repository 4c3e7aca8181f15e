#include "App/DesktopNotificationAccess.h"
#include "MiniApps/MiniAppNotifications.h"
#include "Platform/Notifications/FreedesktopNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Settings/Panes/NotificationsSettingsSectionModel.h"

#include "FakeClock.h"

#include <QDBusConnection>
#include <QtTest>

using namespace std::chrono_literals;
using Status = NotificationAccessStatus;

namespace {

// A notification service on the session bus; the section only asks whether one is there.
class IdleNotificationDaemon : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

} // namespace

// The Apps tab's notifications section as the running program feeds it: the status is whether a
// notification service answers on the session bus (CTest runs under dbus-run-session), followed
// while the section is on screen, and its button opens the desktop's notification settings.
class TestDesktopNotificationAccess : public QObject
{
    Q_OBJECT

private:
    static inline const QString DaemonConnection = QStringLiteral("notification-daemon");
    QDBusConnection m_daemonBus {QString()};
    IdleNotificationDaemon m_daemon;
    // a name of our own, so a real service on the bus cannot answer in its place
    const QString m_service
        = QStringLiteral("app.brimlet.TestNotifications%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir m_dir;

    bool startDaemon() { return m_daemonBus.registerService(m_service); }
    void stopDaemon() { m_daemonBus.unregisterService(m_service); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        m_daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, DaemonConnection);
        QVERIFY(m_daemonBus.isConnected());
        QVERIFY(m_daemonBus.registerObject(FreedesktopNotificationBackend::ObjectPath, &m_daemon,
                                           QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        if (m_daemonBus.isConnected())
            QDBusConnection::disconnectFromBus(DaemonConnection);
    }

    void statusFollowsTheServiceOnTheBus()
    {
        ScopedFakeClock clock;
        NotificationCenter center(std::make_unique<FreedesktopNotificationBackend>(
                                      QDBusConnection::sessionBus(), m_service),
                                  m_dir.filePath(QStringLiteral("pending.json")), &clock);
        NotificationCenter::setCurrent(&center);
        DesktopNotificationAccess access;
        NotificationsSettingsSectionModel section(&access);
        QSignalSpy answered(&section, &NotificationsSettingsSectionModel::answered);

        // no service yet: nothing can be shown, and the button leads to the desktop's settings
        section.setOnScreen(true);
        QVERIFY(answered.count() > 0 || answered.wait());
        QCOMPARE(section.status(), Status::Denied);
        QCOMPARE(section.headline(), QStringLiteral("Notifications can\u2019t be shown"));
        QCOMPARE(section.buttonTitle(), QStringLiteral("Open system settings"));

        QStringList started;
        MiniAppNotifications::shared().launcher = [&](const QString &program, const QStringList &) {
            started.append(program);
            return true;
        };
        section.press();
        QTRY_VERIFY(!section.busy());
        QCOMPARE(started.size(), 1); // the first settings program that starts

        // a service starts: allowed at the next read, 2 s later, with no button
        QVERIFY(startDaemon());
        answered.clear();
        clock.advance(2s);
        QVERIFY(answered.count() > 0 || answered.wait());
        QCOMPARE(section.status(), Status::Allowed);
        QCOMPARE(section.headline(), QStringLiteral("Notifications allowed"));
        QVERIFY(!section.showsButton());

        // and it stops again
        stopDaemon();
        answered.clear();
        clock.advance(2s);
        QVERIFY(answered.count() > 0 || answered.wait());
        QCOMPARE(section.status(), Status::Denied);

        MiniAppNotifications::shared().launcher = nullptr;
        NotificationCenter::setCurrent(nullptr);
    }

    void withoutACentreNothingCanBeShown()
    {
        NotificationCenter::setCurrent(nullptr);
        DesktopNotificationAccess access;
        QCOMPARE(QCoro::waitFor(access.accessStatus()), Status::Denied);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotificationAccess)
#include "tst_desktopnotificationaccess.moc"
