/*
 * Posts and cancels notifications through the one shared MiniAppNotifications object and checks
 * what then waits or shows in a NotificationCenter built on a fake backend. init makes a new
 * center and sets it as the current one, which is how posts made through the long-lived shared
 * object end up in it. Time moves only when a test advances m_clock: until then a post stays in
 * pendingRequests, and once its moment is reached it appears in the backend's shown list.
 */
#include "FakeClock.h"
#include "FakeNotificationBackend.h"
#include "MiniApps/MiniAppNotifications.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <QCoroTask>
#include <QtTest>
#include <cmath>

using namespace std::chrono_literals;

// What pages post through the shared notification object: ids kept per app, the delay rules, the
// title default, and the answers to the permission question.
class TestMiniAppNotifications : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedFakeClock> m_clock;
    // Owned by m_center, so it is valid only from init until cleanup drops the center.
    FakeNotificationBackend *m_service = nullptr;
    std::unique_ptr<NotificationCenter> m_center;
    MiniAppNotifications &notifications() { return MiniAppNotifications::shared(); }

    // Returns the error, or nothing on success, which is why the tests write !post(...) for a post
    // that must work.
    std::optional<MiniAppNotificationError> post(const QString &app, const QString &title,
                                                 std::optional<double> delay,
                                                 std::optional<QString> id, bool sound = true)
    {
        // The outer optional tells whether the coroutine has stored an answer; the inner one is
        // that answer, where empty means no error.
        std::optional<std::optional<MiniAppNotificationError>> result;
        // The lambda object lives until waitFor returns, as both belong to one full expression, so
        // its captures stay valid while the coroutine is suspended.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            result = co_await notifications().post(app, title, QStringLiteral("body"), sound, delay,
                                                   id);
        }());
        return *result;
    }
    QStringList pendingIds() const
    {
        QStringList ids;
        for (const auto &request : m_center->pendingRequests())
            ids.append(request.identifier);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ScopedFakeClock>();
        auto backend = std::make_unique<FakeNotificationBackend>();
        // Taken before the move below, which leaves backend null.
        m_service = backend.get();
        m_center
            = std::make_unique<NotificationCenter>(std::move(backend), QString(), m_clock.get());
        NotificationCenter::setCurrent(m_center.get());
        m_center->start();
    }
    void cleanup()
    {
        // The center holds a plain pointer to the clock, so it must go first.
        m_center.reset();
        m_clock.reset();
    }

    void idsAreTrimmedAndKeptPerApp()
    {
        // The id is trimmed to "word" and stored as miniapp/app.one/word. The app id in the middle
        // keeps it apart from the same word in app.two.
        QVERIFY(!post(u"app.one"_qs, u"Tea"_qs, 60.0, u" \n word\n"_qs));
        QVERIFY(!post(u"app.two"_qs, u"Tea"_qs, 60.0, u"word"_qs));
        QCOMPARE(pendingIds(),
                 (QStringList {u"miniapp/app.one/word"_qs, u"miniapp/app.two/word"_qs}));
        // The same id of the same app replaces its notification.
        QVERIFY(!post(u"app.one"_qs, u"Coffee"_qs, 30.0, u"word"_qs));
        QCOMPARE(m_center->pendingRequests().size(), 2);

        notifications().cancel(u"app.two"_qs, u" word "_qs);
        QCOMPARE(pendingIds(), QStringList {u"miniapp/app.one/word"_qs});
        // At 30 s the replacement is due. The "Tea" it replaced was set for 60 s and never shows.
        m_clock->advance(30s);
        QCOMPARE(m_service->openTexts(), QStringList {u"Coffee: body"_qs});
        notifications().cancel(u"app.one"_qs, u"word"_qs); // delivered ones go too
        QVERIFY(m_service->openTexts().isEmpty());
        notifications().cancel(u"app.one"_qs, u"  "_qs); // nothing to cancel, no failure
    }

    void withoutAnIdEachPostIsItsOwn()
    {
        QVERIFY(!post(u"app.one"_qs, u"A"_qs, std::nullopt, std::nullopt));
        // An id of white space counts as no id, so this post does not replace the one before. Both
        // are still waiting because the clock has not moved.
        QVERIFY(!post(u"app.one"_qs, u"A"_qs, std::nullopt, u"   "_qs));
        QCOMPARE(m_center->pendingRequests().size(), 2);
        QVERIFY(pendingIds().first() != pendingIds().last());
    }

    // A missing, zero or negative delay becomes 150 ms, while a positive one is kept but raised to
    // at least 100 ms: 0.05 s would be 50 ms and fires at 100, and 2.5 s fires at 2500.
    void delay_data()
    {
        QTest::addColumn<std::optional<double>>("delay");
        QTest::addColumn<int>("firesAfterMs");
        QTest::newRow("absent") << std::optional<double>() << 150;
        QTest::newRow("zero") << std::optional<double>(0.0) << 150;
        QTest::newRow("negative") << std::optional<double>(-3.0) << 150;
        QTest::newRow("tiny") << std::optional<double>(0.05) << 100;
        QTest::newRow("given") << std::optional<double>(2.5) << 2500;
    }
    void delay()
    {
        QFETCH(std::optional<double>, delay);
        QFETCH(int, firesAfterMs);
        QVERIFY(!post(u"app.one"_qs, QString(), delay, u"n"_qs, false));
        // Stops 1 ms short, at 99 ms for the "tiny" row, and then takes the last step, so firing
        // too early fails as well as firing too late.
        m_clock->advance(std::chrono::milliseconds(firesAfterMs - 1));
        QVERIFY(m_service->shown.isEmpty());
        m_clock->advance(1ms);
        QCOMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown.first().notification.title, u"Brimlet"_qs);
        QVERIFY(!m_service->shown.first().notification.sound);
    }

    void refusals()
    {
        // Tried while notifications are still available, so the refusal comes from the delay
        // alone.
        const auto nan = post(u"app.one"_qs, u"x"_qs, std::nan(""), std::nullopt);
        QVERIFY(nan && nan->kind == MiniAppNotificationError::Kind::InvalidDelay);
        // An unavailable backend reads as denied permission, both in the status and in the error
        // that a post returns.
        m_service->available = false;
        QCOMPARE(QCoro::waitFor(notifications().accessStatus()), NotificationAccessStatus::Denied);
        const auto denied = post(u"app.one"_qs, u"x"_qs, std::nullopt, std::nullopt);
        QVERIFY(denied);
        QCOMPARE(denied->description(),
                 u"Notification permission denied. Enable Brimlet in system settings → "
                 u"Notifications."_qs);
        QVERIFY(m_center->pendingRequests().isEmpty());
    }

    // An app's waiting notifications are bounded, and only its own count against it.
    void eachAppHasRoomForItsOwnPendingOnly()
    {
        for (int i = 0; i < MiniAppNotifications::MaxPendingPerApp; ++i)
            QVERIFY(!post(u"app.one"_qs, u"x"_qs, 60.0, QString::number(i)));
        const auto full = post(u"app.one"_qs, u"x"_qs, 60.0, u"one more"_qs);
        QVERIFY(full && full->kind == MiniAppNotificationError::Kind::TooManyPending);
        // Works although the app is full, because replacing adds nothing to the count. The shorter
        // delay also makes "0" the first to show.
        QVERIFY(!post(u"app.one"_qs, u"y"_qs, 30.0, u"0"_qs)); // replaces one it has
        QVERIFY(!post(u"app.two"_qs, u"x"_qs, 60.0, u"0"_qs));
        // The other posts of app.one are due at 60 s, so exactly one place is free for "one more".
        m_clock->advance(30s); // one shown: room again
        QVERIFY(!post(u"app.one"_qs, u"x"_qs, 60.0, u"one more"_qs));
    }

    // The id chosen by the page has the form of a reminder's, yet the stored request must not be
    // taken for one.
    void aPageCannotPassForAReminder()
    {
        QVERIFY(!post(u"app.one"_qs, u"x"_qs, std::nullopt,
                      u"agent.reminder.6F9619FF-8B86-D011-B42D-00C04FC964FF.0"_qs));
        // Well past the 150 ms that a post without a delay waits.
        m_clock->advance(1s);
        const NotificationRequest request = m_center->deliveredNotifications().first().request;
        QVERIFY(!MiniAppNotifications::isReminder(request));
        bool completed = false;
        notifications().didReceive({request, NotificationResponse::DefaultActionIdentifier},
                                   [&] { completed = true; });
        QVERIFY(completed); // at once, and nothing else happens
        // As the center's delegate, the shared object is the one to get real responses, by the
        // same didReceive.
        QCOMPARE(m_center->delegate(), &notifications());
    }

    void settingsOpenerTriesTheDesktops()
    {
        QStringList asked;
        notifications().launcher = [&](const QString &program, const QStringList &) {
            asked.append(program);
            return program == u"systemsettings"_qs;
        };
        notifications().openSystemNotificationSettings();
        // The shared object outlives this test and the lambda refers to the local list, so it is
        // removed before a comparison can return early.
        notifications().launcher = nullptr;
        QCOMPARE(asked, (QStringList {u"gnome-control-center"_qs, u"systemsettings"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestMiniAppNotifications)
#include "tst_miniappnotifications.moc"
