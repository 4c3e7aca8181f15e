/*
 * Blocks the main thread on purpose and checks what a stall log reports about it. A spy catches
 * the stalled signal, whose values are, in order, the gap's length in milliseconds, the time
 * worked in it, the frames noted and the context. The block runs from a zero timer, so it falls
 * inside a turn of the event loop. A second test checks which environment values yield a threshold
 * and which leave the log off.
 */
#include "Platform/Process/MainThreadStallLog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Keeps the main thread from its event loop for `ms`, doing work all along.
void holdMainThread(int ms)
{
    QElapsedTimer held;
    held.start();
    // volatile keeps the additions from being optimised away. A sleep in their place would leave
    // the worked time near zero.
    volatile double sink = 0;
    while (held.elapsed() < ms)
        sink = sink + 1;
}

} // namespace

class TestMainThreadStallLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A gap over the threshold is logged with its context and the frames shown in it; the
    // thread's ordinary turns are not.
    void logsGapsOverTheThreshold()
    {
        MainThreadStallLog log(100);
        QString context = QStringLiteral("the island showing");
        // Captured by reference, so changing the string later changes the label of the next gap.
        log.setContext([&context] { return context; });
        QSignalSpy stalled(&log, &MainThreadStallLog::stalled);
        log.start();
        QTest::qWait(50);
        QVERIFY2(stalled.isEmpty(), "idle turns are not stalls");

        QTimer::singleShot(0, &log, [&log] {
            log.noteFrame();
            holdMainThread(250);
        });
        QTRY_COMPARE(stalled.size(), 1);
        const QList<QVariant> gap = stalled.takeFirst();
        QVERIFY(gap.at(0).toDouble() >= 250);
        // the thread worked for most of it (a loaded machine may take some of the time)
        QVERIFY(gap.at(1).toDouble() > 0);
        QCOMPARE(gap.at(2).toInt(), 1);
        QCOMPARE(gap.at(3).toString(), context);

        context = QStringLiteral("the island closed");
        QTimer::singleShot(0, &log, [] { holdMainThread(150); });
        QTRY_COMPARE(stalled.size(), 1);
        // The frame noted in the first gap is not counted again here.
        QCOMPARE(stalled.at(0).at(2).toInt(), 0);
        QVERIFY(log.longestMs(QStringLiteral("the island showing")) >= 250);
        QVERIFY(log.longestMs(QStringLiteral("the island closed")) >= 150);
        QVERIFY(log.longestMs(QStringLiteral("the island closed"))
                < log.longestMs(QStringLiteral("the island showing")));

        log.stop();
        // Longer than the threshold of 100 ms, yet after stop() the count stays at one.
        holdMainThread(150);
        QTest::qWait(20);
        QCOMPARE(stalled.size(), 1);
    }

    void thresholdFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("threshold"); // 0: no log

        QTest::newRow("a frame") << QByteArray("16.7") << 16.7;
        QTest::newRow("whole") << QByteArray("8") << 8.0;
        QTest::newRow("unset") << QByteArray() << 0.0;
        QTest::newRow("zero") << QByteArray("0") << 0.0;
        QTest::newRow("negative") << QByteArray("-5") << 0.0;
        QTest::newRow("not a number") << QByteArray("yes") << 0.0;
    }
    void thresholdFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, threshold);
        // A null array stands for an unset variable. Below, an empty optional is folded to 0 to
        // match the rows.
        if (value.isNull())
            qunsetenv(MainThreadStallLog::EnvironmentVariable);
        else
            qputenv(MainThreadStallLog::EnvironmentVariable, value);
        const std::optional<double> read = MainThreadStallLog::thresholdFromEnvironment();
        QCOMPARE(read.value_or(0), threshold);
        qunsetenv(MainThreadStallLog::EnvironmentVariable);
    }
};

QTEST_GUILESS_MAIN(TestMainThreadStallLog)
#include "tst_mainthreadstalllog.moc"
