/*
 * Checks the order, cancellation and lifetime of calls scheduled on a clock. Most tests use
 * FakeClock, whose time moves only through advance(), so due times are exact and nothing waits.
 * The last two cover the shared clock, with its scoped replacement, and a real SystemClock driven
 * by the event loop.
 */
#include "FakeClock.h"

#include <QCoroTask>
#include <QtTest>

using namespace std::chrono_literals;

class TestClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callsRunInDueOrderWithTheirTime()
    {
        FakeClock clock;
        const QDateTime start = clock.now();
        QStringList log;
        // Scheduled first but due last, so the log shows order by due time; b and c, both due at
        // 100, keep the order they were scheduled in.
        ScheduledCall a = clock.schedule(
            300ms, nullptr, [&] { log << QStringLiteral("a@%1").arg(start.msecsTo(clock.now())); });
        ScheduledCall b = clock.schedule(
            100ms, nullptr, [&] { log << QStringLiteral("b@%1").arg(start.msecsTo(clock.now())); });
        clock.callLater(100ms, nullptr,
                        [&] { log << QStringLiteral("c@%1").arg(start.msecsTo(clock.now())); });
        clock.advance(99ms);
        QVERIFY(log.isEmpty());
        QVERIFY(a.isPending());
        // Moves from 99 to 349, yet each call reads its own due time from the clock, not the end
        // of the step.
        clock.advance(250ms);
        QCOMPARE(log,
                 (QStringList {QStringLiteral("b@100"), QStringLiteral("c@100"),
                               QStringLiteral("a@300")}));
        QCOMPARE(start.msecsTo(clock.now()), 349);
        QVERIFY(!a.isPending());
    }

    void reassigningOrDroppingAHandleCancels()
    {
        FakeClock clock;
        int fired = 0;
        ScheduledCall handle = clock.schedule(100ms, nullptr, [&] { fired += 1; });
        // Assigning over the handle cancels the call it held. The weights 1, 10 and 100 let the
        // sum tell which calls ran.
        handle = clock.schedule(200ms, nullptr, [&] { fired += 10; });
        {
            ScheduledCall dropped = clock.schedule(50ms, nullptr, [&] { fired += 100; });
        }
        clock.advance(1s);
        QCOMPARE(fired, 10);
    }

    void goneContextSkipsTheCall()
    {
        FakeClock clock;
        bool fired = false;
        auto *context = new QObject;
        clock.callLater(10ms, context, [&] { fired = true; });
        delete context;
        clock.advance(20ms);
        QVERIFY(!fired);
    }

    void callsScheduledDuringAdvanceRunWhenDue()
    {
        FakeClock clock;
        int fired = 0;
        clock.callLater(100ms, nullptr, [&] {
            ++fired;
            // Due 100 ms after the outer call's own time, at 200, not after the end of the 150 ms
            // step.
            clock.callLater(100ms, nullptr, [&] { ++fired; });
        });
        clock.advance(150ms);
        QCOMPARE(fired, 1);
        clock.advance(50ms);
        QCOMPARE(fired, 2);
    }

    void coroutineSleep()
    {
        FakeClock clock;
        bool finished = false;
        // The clock and flag are parameters, not captures: the temporary closure is gone before
        // the coroutine resumes.
        auto task = [](FakeClock &c, bool &done) -> QCoro::Task<> {
            co_await c.sleep(350ms);
            done = true;
        }(clock, finished);
        clock.advance(349ms);
        QVERIFY(!finished);
        clock.advance(1ms);
        QVERIFY(finished);
    }

    void sharedClockCanBeReplaced()
    {
        QVERIFY(dynamic_cast<SystemClock *>(&Clock::shared()));
        {
            ScopedFakeClock fake;
            QCOMPARE(&Clock::shared(), static_cast<Clock *>(&fake));
        }
        QVERIFY(dynamic_cast<SystemClock *>(&Clock::shared()));
    }

    void systemClockFires()
    {
        SystemClock clock;
        bool fired = false;
        // The handle must be kept, as dropping it would cancel the call.
        ScheduledCall call = clock.schedule(1ms, this, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
