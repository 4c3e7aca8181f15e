/*
 * Runs a NotificationCenter and its freedesktop backend against a fake daemon that has its own
 * connection to the session bus. A request goes from add() to a trigger fired by advancing a fake
 * clock, then over the bus to the daemon's Notify; the daemon's signals come back as responses to
 * the delegate. One daemon object lives for the whole run, so its records and ids carry over from
 * test to test, and the first test relies on finding them empty.
 */
#include "FakeClock.h"
#include "Platform/Notifications/FreedesktopNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// A notification daemon as small as the protocol allows: records every call and lets the test
// emit the daemon's signals.
class FakeNotificationDaemon : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notify
    {
        QString appName, icon, summary, body;
        uint replacesId;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Notify> notified;
    QList<uint> closed;
    // A daemon with body-markup renders tags in the body, which is why the first test expects the
    // body to arrive escaped.
    QStringList capabilities {QStringLiteral("actions"), QStringLiteral("body"),
                              QStringLiteral("body-markup")};

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        // The struct holds the four strings first and then replacesId, whereas the bus call passes
        // replacesId second, so the order here follows the struct.
        notified.append({appName, icon, summary, body, replacesId, actions, hints, timeout});
        // Counted after the append: the first call returns 40 + 1 = 41, the second 42. The tests
        // work out the ids they expect from this, so the list must not be cleared between them.
        return uint(40 + notified.size());
    }
    void CloseNotification(uint id)
    {
        closed.append(id);
        // Reason 3 is the protocol's code for a notification closed through CloseNotification.
        Q_EMIT NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return capabilities; }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

class RecordingDelegate : public NotificationCenterDelegate
{
public:
    NotificationPresentation willPresent(const NotificationRequest &) override { return {}; }
    void didReceive(const NotificationResponse &response, std::function<void()> completion) override
    {
        responses.append(response);
        completion();
    }
    QList<NotificationResponse> responses;
};

} // namespace

// The centre against a notification daemon on a private session bus (CTest runs under
// dbus-run-session): the Notify and CloseNotification calls as the daemon sees them, and the
// daemon's ActionInvoked signal coming back as the user's answer.
class TestFreedesktopNotifications : public QObject
{
    Q_OBJECT

private:
    QDBusConnection m_daemonBus {QString()};
    FakeNotificationDaemon m_daemon;
    QString m_service;

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        m_daemonBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                    QStringLiteral("fake-notification-daemon"));
        QVERIFY(m_daemonBus.isConnected());
        // Exporting the signals is what lets a plain Q_EMIT on m_daemon go out over the bus. The
        // object is registered before the name, so whoever finds the name finds the object too.
        QVERIFY(m_daemonBus.registerObject(FreedesktopNotificationBackend::ObjectPath, &m_daemon,
                                           QDBusConnection::ExportAllSlots
                                               | QDBusConnection::ExportAllSignals));
        // The standard name on a private bus; a name of our own where a real daemon owns it.
        m_service = FreedesktopNotificationBackend::ServiceName;
        if (!m_daemonBus.registerService(m_service)) {
            m_service = QStringLiteral("app.brimlet.FakeNotifications%1")
                            .arg(QCoreApplication::applicationPid());
            QVERIFY(m_daemonBus.registerService(m_service));
        }
    }

    void cleanupTestCase()
    {
        // If initTestCase() skipped, the daemon's connection was never opened and there is nothing
        // to release.
        if (m_daemonBus.isConnected()) {
            m_daemonBus.unregisterService(m_service);
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-daemon"));
        }
    }

    void notifyCarriesTheButtonsAndAnswersComeBack()
    {
        // Declared before the centre, which gets its address, so that it is destroyed after it.
        FakeClock clock;
        NotificationCenter center(std::make_unique<FreedesktopNotificationBackend>(
                                      QDBusConnection::sessionBus(), m_service),
                                  QString(), &clock);
        center.start();
        RecordingDelegate delegate;
        center.setDelegate(&delegate);
        // waitFor() runs an event loop until the coroutine is done, so replies from the bus can
        // arrive meanwhile.
        QCOMPARE(QCoro::waitFor(center.accessStatus()), NotificationAccessStatus::Allowed);
        // The category ties a request to its buttons: its identifier has to equal the
        // categoryIdentifier set on the request below. Each action is an identifier and a label.
        center.setCategories({{QStringLiteral("brimlet.agent.reminder"),
                               {{QStringLiteral("DONE"), QStringLiteral("Done")},
                                {QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10m")}}}});

        NotificationRequest request;
        request.identifier = QStringLiteral("agent.reminder.X.0");
        request.content.title = QStringLiteral("Call <Anna> & Bo");
        request.content.body = QStringLiteral("Due <b>now</b>");
        request.content.sound = true;
        request.content.categoryIdentifier = QStringLiteral("brimlet.agent.reminder");
        request.trigger = NotificationTrigger::calendar(clock.now().addSecs(60));
        QVERIFY(QCoro::waitFor(center.add(request)));
        // Adding only schedules: the trigger is due 60 seconds ahead on the fake clock, so nothing
        // may be sent until advance(60s) reaches that moment.
        QVERIFY(m_daemon.notified.isEmpty());
        clock.advance(60s);
        QTRY_COMPARE(m_daemon.notified.size(), 1);

        const auto &call = m_daemon.notified.first();
        QCOMPARE(call.appName, QStringLiteral("Brimlet"));
        QCOMPARE(call.replacesId, 0u);
        // The summary is plain text in the protocol, so its angle brackets and ampersand pass
        // unchanged, unlike those in the body.
        QCOMPARE(call.summary, request.content.title);
        QCOMPARE(call.body, QStringLiteral("Due &lt;b&gt;now&lt;/b&gt;")); // shown, not rendered
        // The protocol wants one flat list of alternating keys and labels. The key "default"
        // stands for activating the notification itself and comes before the category's two
        // buttons.
        QCOMPARE(call.actions,
                 (QStringList {QStringLiteral("default"), QStringLiteral("Open"),
                               QStringLiteral("DONE"), QStringLiteral("Done"),
                               QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10m")}));
        QCOMPARE(call.hints.value(QStringLiteral("sound-name")).toString(),
                 QStringLiteral("message-new-instant"));
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("app.brimlet.Brimlet"));
        // -1 leaves the expiry time to the daemon.
        QCOMPARE(call.timeout, -1);
        // The daemon records the call before its reply with the id gets back to the centre, so the
        // delivered list may fill a little later.
        QTRY_COMPARE(center.deliveredNotifications().size(), 1);

        // Pressing "Done": the daemon signals the action; the centre answers and closes it.
        Q_EMIT m_daemon.ActionInvoked(41, QStringLiteral("DONE"));
        QTRY_COMPARE(delegate.responses.size(), 1);
        QCOMPARE(delegate.responses.first().actionIdentifier, QStringLiteral("DONE"));
        QCOMPARE(delegate.responses.first().request.identifier, request.identifier);
        QTRY_COMPARE(m_daemon.closed, QList<uint> {41});
        QVERIFY(center.deliveredNotifications().isEmpty());

        // Another program's notification is not answered.
        Q_EMIT m_daemon.ActionInvoked(7, QStringLiteral("default"));
        // Id 7 was never handed out by the daemon. An absent reaction cannot be waited for, so a
        // short pause gives a wrong one time to show up.
        QTest::qWait(50);
        QCOMPARE(delegate.responses.size(), 1);
    }

    void removingADeliveredNotificationClosesIt()
    {
        FakeClock clock;
        NotificationCenter center(std::make_unique<FreedesktopNotificationBackend>(
                                      QDBusConnection::sessionBus(), m_service),
                                  QString(), &clock);
        center.start();
        // Drops ids closed in earlier tests, so that the exact comparison below sees only this
        // test's. The notified list is kept and its length remembered instead, because new ids are
        // derived from it.
        m_daemon.closed.clear();
        const qsizetype before = m_daemon.notified.size();
        NotificationRequest request;
        request.identifier = QStringLiteral("page-note");
        request.content.title = QStringLiteral("Timer");
        // Due 0.15 seconds ahead on the fake clock; advancing it by 200 ms passes that point
        // without real waiting.
        request.trigger = NotificationTrigger::timeInterval(0.15, clock.now());
        QVERIFY(QCoro::waitFor(center.add(request)));
        clock.advance(200ms);
        QTRY_COMPARE(m_daemon.notified.size(), before + 1);
        QCOMPARE(center.deliveredNotifications().size(), 1);
        // No sound was requested, and the daemon must be told so explicitly, or it could play one
        // of its own.
        QCOMPARE(m_daemon.notified.last().hints.value(QStringLiteral("suppress-sound")).toBool(),
                 true);
        // With one earlier notification, before is 1 and the id is 40 + 1 + 1 = 42.
        const uint id = uint(40 + before + 1);

        center.removeDeliveredNotifications({QStringLiteral("page-note")});
        QTRY_COMPARE(m_daemon.closed, QList<uint> {id});
        QVERIFY(center.deliveredNotifications().isEmpty());
    }

    void absentServiceIsDenied()
    {
        FakeClock clock;
        NotificationCenter center(
            std::make_unique<FreedesktopNotificationBackend>(
                QDBusConnection::sessionBus(), QStringLiteral("app.brimlet.NoSuchNotifications")),
            QString(), &clock);
        // Nobody owns that service name, so the status has to resolve to Denied, and it does so
        // without start() having been called.
        QCOMPARE(QCoro::waitFor(center.accessStatus()), NotificationAccessStatus::Denied);
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktopnotifications.moc"
