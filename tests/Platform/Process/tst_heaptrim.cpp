#include "Platform/Process/HeapTrim.h"

#include <QSignalSpy>
#include <QTest>

// A trim runs only when one is owed and the program has rested for the quiet time; a rest that
// ends early puts it off, and one owed while a trim runs follows it.
class TestHeapTrim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimsOnlyWhenOwedAndRested()
    {
        // long enough that a loaded machine never stretches the short rest below past it
        constexpr int quietMs = 400;
        HeapTrim trim(quietMs);
        QSignalSpy trimmed(&trim, &HeapTrim::trimmed);

        trim.setResting(true);
        QTest::qWait(2 * quietMs);
        QVERIFY2(trimmed.isEmpty(), "nothing owed, nothing trimmed");

        trim.setResting(false);
        trim.owe();
        QTest::qWait(2 * quietMs);
        QVERIFY2(trimmed.isEmpty(), "owed, but the program is busy");

        // a rest shorter than the quiet time puts it off
        trim.setResting(true);
        QTest::qWait(20);
        trim.setResting(false);
        QTest::qWait(2 * quietMs);
        QVERIFY(trimmed.isEmpty());
        QVERIFY(trim.isOwed());

        trim.setResting(true);
        QVERIFY(trimmed.wait(5000));
        QVERIFY(!trim.isOwed());
        QTest::qWait(2 * quietMs);
        QCOMPARE(trimmed.size(), 1);
    }

    void owedWhileRunningFollows()
    {
        HeapTrim trim(10);
        QSignalSpy trimmed(&trim, &HeapTrim::trimmed);
        trim.setResting(true);
        trim.owe();
        QTRY_VERIFY_WITH_TIMEOUT(trim.isRunning() || trimmed.size() == 1, 2000);
        trim.owe();
        QTRY_COMPARE_WITH_TIMEOUT(trimmed.size(), 2, 2000);
        QVERIFY(!trim.isOwed());
    }
};

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heaptrim.moc"
