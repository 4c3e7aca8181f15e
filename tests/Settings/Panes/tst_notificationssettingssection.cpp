/*
 * Drives the notifications section with a fake service, whose status a test changes at will, and a
 * fake clock in place of real waiting. As long as answers are not held, the fake's coroutines
 * finish without suspending, so results can be checked right after setOnScreen() or press(). With
 * holdAnswers set, a read waits for released(), which keeps the section busy long enough to look
 * at it. The counters tell what the section asked of the service, apart from what it shows.
 */
#include "Agent/Views/NotificationAccess.h"
#include "Settings/Panes/NotificationsSettingsSectionModel.h"

#include "FakeClock.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
using Status = NotificationAccessStatus;

namespace {

// The notification service as the section sees it: answers with `status`, and can hold its
// answer until released, to catch the section while its button works.
class FakeAccess : public QObject, public NotificationAccess
{
    Q_OBJECT

public:
    Status status = Status::Allowed;
    // what a permission request turns the status into
    Status afterRequest = Status::Allowed;
    bool holdAnswers = false;
    // Counted before the wait in accessStatus(), so a held read is included.
    int reads = 0;
    int requests = 0;
    int settingsOpened = 0;

    // The status is taken after the wait, so a caller that was held gets the value at its release
    // and not the one at its call.
    QCoro::Task<Status> accessStatus() override
    {
        ++reads;
        if (holdAnswers)
            co_await qCoro(this, &FakeAccess::released);
        co_return status;
    }
    // Returns no answer of its own. The new status becomes known only through another
    // accessStatus(), so the section has to read again after asking.
    QCoro::Task<> requestAuthorization() override
    {
        ++requests;
        status = afterRequest;
        co_return;
    }
    void openSystemNotificationSettings() override { ++settingsOpened; }

Q_SIGNALS:
    void released();
};

} // namespace

// Notifications: what each status shows, the button acting on the status read at the press,
// and the status followed every 2 s while the section is on screen.
class TestNotificationsSettingsSection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeClock> m_clock;

private Q_SLOTS:
    // A new clock for each test, set before any section is made, so no time carries over from the
    // test before.
    void init() { m_clock = std::make_unique<ScopedFakeClock>(); }
    // Sections are locals of the tests, so they are gone before the clock is.
    void cleanup() { m_clock.reset(); }

    // An empty button text means that no button is shown, as for "allowed".
    void eachStatusSays_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("hintStart");
        QTest::addColumn<QString>("button");
        QTest::newRow("allowed") << Status::Allowed << "Notifications allowed"
                                 << "checkmark.circle.fill"
                                 << "Mini-apps can show alerts"
                                 << "";
        QTest::newRow("not asked yet") << Status::NotDetermined << "Notifications not enabled yet"
                                       << "bell.badge"
                                       << "If you skipped the permission dialog"
                                       << "Enable Notifications";
        QTest::newRow("no service on the bus")
            << Status::Denied << u"Notifications can\u2019t be shown"_qs << "bell.slash.fill"
            << "No notification service answers"
            << "Open system settings";
        QTest::newRow("banners off") << Status::AlertsOff << "Banners are off for Brimlet"
                                     << "bell.slash.fill"
                                     << "Permission is on"
                                     << "Open system settings";
    }

    void eachStatusSays()
    {
        QFETCH(Status, status);
        QFETCH(QString, headline);
        QFETCH(QString, symbol);
        QFETCH(QString, hintStart);
        QFETCH(QString, button);
        FakeAccess access;
        access.status = status;
        NotificationsSettingsSectionModel section(&access);
        // before the first read: "not enabled yet"
        QCOMPARE(section.headline(), QStringLiteral("Notifications not enabled yet"));
        // Coming on screen starts the first read, which ends within this call because the fake
        // does not hold it.
        section.setOnScreen(true);
        QCOMPARE(section.headline(), headline);
        QCOMPARE(section.symbol(), symbol);
        // The symbol is also a file name: "bell.badge" needs :/icons/bell.badge.svg among the
        // resources, or the row would have no picture.
        QVERIFY(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(symbol)));
        QVERIFY2(section.hint().startsWith(hintStart), qPrintable(section.hint()));
        QCOMPARE(section.showsButton(), !button.isEmpty());
        if (!button.isEmpty())
            QCOMPARE(section.buttonTitle(), button);
    }

    // Null is a valid argument and reads as Denied. A press then changes nothing and must not
    // leave the section busy, since no answer would come to end it.
    void noServiceObjectMeansNothingCanBeShown()
    {
        NotificationsSettingsSectionModel section(nullptr);
        section.setOnScreen(true);
        QCOMPARE(section.status(), Status::Denied);
        section.press();
        QCOMPARE(section.status(), Status::Denied);
        QVERIFY(!section.busy());
    }

    // The press reads the status again before it chooses. In the first half the title still says
    // "Enable Notifications", but the fresh read gives Denied, so requests stays 0 and
    // settingsOpened becomes 1.
    void pressActsOnTheStatusAtThatMoment()
    {
        FakeAccess access;
        access.status = Status::NotDetermined;
        NotificationsSettingsSectionModel section(&access);
        section.setOnScreen(true);
        QCOMPARE(section.buttonTitle(), QStringLiteral("Enable Notifications"));

        // refused elsewhere since the title was read: the press opens the settings instead
        access.status = Status::Denied;
        section.press();
        QCOMPARE(access.requests, 0);
        QCOMPARE(access.settingsOpened, 1);
        QCOMPARE(section.status(), Status::Denied);

        // not decided: asks, then shows what the answer made of it
        access.status = Status::NotDetermined;
        // Read, request, read again: NotDetermined becomes Allowed in the request, and the second
        // read brings that to the section.
        access.afterRequest = Status::Allowed;
        section.press();
        QCOMPARE(access.requests, 1);
        QCOMPARE(section.status(), Status::Allowed);
        QVERIFY(!section.showsButton());
    }

    void buttonIsBusyWhileItWorks()
    {
        FakeAccess access;
        access.status = Status::Denied;
        NotificationsSettingsSectionModel section(&access);
        section.setOnScreen(true);
        // Held only from here on, because the read on coming on screen had to finish for the
        // section to know Denied.
        access.holdAnswers = true;
        section.press();
        QVERIFY(section.busy());
        QCOMPARE(section.buttonTitle(), QStringLiteral("Opening…"));
        section.press(); // a second press while busy does nothing
        // One read from coming on screen and one from the first press; a second press that got
        // through would make it 3.
        QCOMPARE(access.reads, 2);
        // Lifted before the release, so that a later read does not wait for a signal that never
        // comes.
        access.holdAnswers = false;
        Q_EMIT access.released();
        // The section may resume through the event loop, so the check retries instead of looking
        // once.
        QTRY_VERIFY(!section.busy());
        QCOMPARE(access.settingsOpened, 1);
        QCOMPARE(section.buttonTitle(), QStringLiteral("Open system settings"));
    }

    void followsTheServiceEveryTwoSecondsOnScreen()
    {
        FakeAccess access;
        access.status = Status::Denied;
        NotificationsSettingsSectionModel section(&access);
        QCOMPARE(access.reads, 0); // nothing read before it is shown
        section.setOnScreen(true);
        // The first read comes at once, not after the first 2 s.
        QCOMPARE(access.reads, 1);

        access.status = Status::Allowed; // a notification service started
        // One millisecond short of the interval: the old status must still show, and the next 1 ms
        // completes the 2000.
        m_clock->advance(1999ms);
        QCOMPARE(section.status(), Status::Denied);
        m_clock->advance(1ms);
        QCOMPARE(section.status(), Status::Allowed);

        section.setOnScreen(false);
        // Taken after leaving the screen. The 10 s that follow would hold five more reads if the
        // polling went on.
        const int reads = access.reads;
        m_clock->advance(10s);
        QCOMPARE(access.reads, reads);
    }
};

QTEST_GUILESS_MAIN(TestNotificationsSettingsSection)
#include "tst_notificationssettingssection.moc"
