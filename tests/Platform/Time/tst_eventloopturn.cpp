#include "Platform/Time/EventLoopTurn.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace {

// Keeps the thread busy for `ms`, as a long step of work would.
void busy(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) { }
}

} // namespace

class TestEventLoopTurn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        EventLoopTurn::elapsedMs(); // the clock starts with its first use
    }

    // A turn is timed from its first event: a turn that ran long says so to the work after it in
    // the same turn (timers due together), and the next turn starts afresh after its wait.
    void turnsAreTimedFromTheirFirstEvent()
    {
        QEventLoop loop;
        double afterBusyStep = -1;
        double nextTurn = -1;
        QTimer first;
        QTimer second;
        for (QTimer *timer : {&first, &second}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(30);
        }
        connect(&first, &QTimer::timeout, &loop, [] { busy(10); });
        connect(&second, &QTimer::timeout, &loop, [&] {
            afterBusyStep = EventLoopTurn::elapsedMs();
            QTimer::singleShot(40, &loop, [&] {
                nextTurn = EventLoopTurn::elapsedMs();
                loop.quit();
            });
        });
        first.start();
        second.start();
        loop.exec();
        QVERIFY(afterBusyStep >= 10);
        QVERIFY(nextTurn >= 0 && nextTurn < 5);
    }

    // Work for a quiet turn leaves a turn that already ran long, and runs in a later one; none
    // runs once its context is gone.
    void quietTurnWorkWaitsForALongTurnToEnd()
    {
        bool ran = false;
        double ranAfter = -1;
        QTimer::singleShot(0, this, [&] {
            busy(EventLoopTurn::deferrableWorkMs + 4);
            EventLoopTurn::runInQuietTurn(this, [&] {
                ran = true;
                ranAfter = EventLoopTurn::elapsedMs();
            });
        });
        QTRY_VERIFY(ran);
        QVERIFY(ranAfter < EventLoopTurn::deferrableWorkMs);

        bool orphanRan = false;
        auto context = std::make_unique<QObject>();
        EventLoopTurn::runInQuietTurn(context.get(), [&] { orphanRan = true; });
        context.reset();
        QTest::qWait(30);
        QVERIFY(!orphanRan);
    }
};

QTEST_MAIN(TestEventLoopTurn)
#include "tst_eventloopturn.moc"
