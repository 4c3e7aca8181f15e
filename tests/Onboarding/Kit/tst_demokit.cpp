#include "Onboarding/Kit/DemoCharacters.h"
#include "Onboarding/Kit/DemoCurve.h"
#include "Onboarding/Kit/DemoScriptRunner.h"
#include "Onboarding/Kit/DemoValue.h"

#include <QtTest>

Q_DECLARE_METATYPE(DemoCurve)

using namespace std::chrono_literals;

namespace {

DemoTime at(double seconds)
{
    return DemoTime(std::int64_t(std::llround(seconds * 1e6)));
}

} // namespace

class TestDemoKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void curvesStartAtZeroAndEndExactlyAtOne_data()
    {
        QTest::addColumn<DemoCurve>("curve");
        QTest::newRow("linear") << DemoCurve::linear(300ms);
        QTest::newRow("ease in and out") << DemoCurve::easeInOut(550ms);
        QTest::newRow("ease out") << DemoCurve::easeOut(180ms);
        QTest::newRow("spring") << DemoCurve::spring(0.48, 0.86);
        QTest::newRow("critical spring") << DemoCurve::spring(0.5, 1.0);
    }

    void curvesStartAtZeroAndEndExactlyAtOne()
    {
        QFETCH(DemoCurve, curve);
        QCOMPARE(curve.progress(DemoTime(0)), 0.0);
        QCOMPARE(curve.progress(curve.duration()), 1.0);
        QCOMPARE(curve.progress(curve.duration() + 1s), 1.0);
        // no visible jump at the end: the last step before it is within a ten-thousandth
        QVERIFY(std::abs(1 - curve.progress(curve.duration() - 1us)) < 1e-3);
        // the eased curves never run backwards
        if (curve.kind() != DemoCurve::Kind::Spring) {
            double previous = 0;
            for (int i = 1; i <= 100; ++i) {
                const double p = curve.progress(curve.duration() * i / 100);
                QVERIFY(p >= previous);
                previous = p;
            }
        }
    }

    void easingShapes()
    {
        const DemoCurve inOut = DemoCurve::easeInOut(1000ms);
        QVERIFY(std::abs(inOut.progress(500ms) - 0.5) < 1e-6); // symmetric
        QVERIFY(inOut.progress(100ms) < 0.1); // slow start
        QVERIFY(DemoCurve::easeOut(1000ms).progress(100ms) > 0.1); // fast start
        // a damped spring overshoots a little, a critical one never does
        const DemoCurve bouncy = DemoCurve::spring(0.55, 0.88);
        double peak = 0;
        for (int ms = 0; ms < 800; ms += 5)
            peak = std::max(peak, bouncy.progress(std::chrono::milliseconds(ms)));
        QVERIFY(peak > 1.0 && peak < 1.01);
        const DemoCurve critical = DemoCurve::spring(0.5, 1.0);
        for (int ms = 0; ms < 800; ms += 5)
            QVERIFY(critical.progress(std::chrono::milliseconds(ms)) <= 1.0);
        QCOMPARE(DemoCurve::instant().progress(DemoTime(0)), 1.0);
    }

    void valueRetargetsFromWhereItIs()
    {
        DemoValue value(0);
        value.set(100, at(0), DemoCurve::linear(1000ms));
        QCOMPARE(value.value(at(0.25)), 25.0);
        // turned back halfway: starts from 50, not from 100 or 0
        value.set(0, at(0.5), DemoCurve::linear(1000ms));
        QCOMPARE(value.value(at(0.5)), 50.0);
        QCOMPARE(value.value(at(1.0)), 25.0);
        QCOMPARE(value.value(at(1.5)), 0.0);
        // the same target again does not restart the move
        value.set(0, at(1.2), DemoCurve::linear(1000ms));
        QCOMPARE(value.value(at(1.5)), 0.0);
        value.reset(7);
        QCOMPARE(value.value(at(1.5)), 7.0);
        QVERIFY(value.update(at(1.5)));
        QVERIFY(!value.update(at(2)));
        QCOMPARE(value.shown(), 7.0);
    }

    void runnerPlaysStepsOnTimeAndLoops()
    {
        QStringList log;
        DemoTime now {};
        DemoScriptRunner runner({{[&] { log << u"a@%1"_qs.arg(now.count() / 1000); }, 100ms},
                                 {[&] { log << u"b@%1"_qs.arg(now.count() / 1000); }, 0ms},
                                 {[&] { log << u"c@%1"_qs.arg(now.count() / 1000); }, 50ms}},
                                [&](DemoTime t) { now = t; });
        QCOMPARE(runner.cycleLength(), 150ms);
        runner.start(at(0));
        QCOMPARE(log, QStringList {u"a@0"_qs});
        runner.advanceTo(at(0.099));
        QCOMPARE(log.size(), 1);
        // steps due at the same moment run together, in order, at their own moment
        runner.advanceTo(at(0.120));
        QCOMPARE(log, (QStringList {u"a@0"_qs, u"b@100"_qs, u"c@100"_qs}));
        // a long jump runs every step it passes, looping back to the first
        runner.advanceTo(at(0.450));
        QCOMPARE(log.mid(3),
                 (QStringList {u"a@150"_qs, u"b@250"_qs, u"c@250"_qs, u"a@300"_qs, u"b@400"_qs,
                               u"c@400"_qs, u"a@450"_qs}));
    }

    void advancingInSmallOrLargeStepsGivesTheSameSteps()
    {
        const auto play = [](const std::vector<DemoTime> &frames) {
            QList<qint64> moments;
            DemoTime now {};
            DemoScriptRunner runner({{[&] { moments << now.count(); }, 36ms},
                                     {[&] { moments << -now.count(); }, 500ms}},
                                    [&](DemoTime t) { now = t; });
            runner.start(at(0));
            for (DemoTime frame : frames)
                runner.advanceTo(frame);
            return moments;
        };
        std::vector<DemoTime> thirtieths;
        for (int i = 0; i <= 90; ++i)
            thirtieths.push_back(DemoTime(i * 1000000LL / 30));
        QCOMPARE(play(thirtieths), play({at(3.0)}));
    }

    void cancelRunsWhatFollowsUpToTheNextCheck()
    {
        QStringList log;
        DemoScriptRunner runner({{[&] { log << u"check"_qs; }, 800ms},
                                 {[&] { log << u"after wait"_qs; }, 3400ms, false},
                                 {[&] { log << u"checked"_qs; }, 2400ms}},
                                {});
        runner.start(at(0));
        // cancelled in the first wait: the step without a check still runs, then it ends
        runner.advanceTo(at(0.5));
        runner.cancel(at(0.5));
        QCOMPARE(log, (QStringList {u"check"_qs, u"after wait"_qs}));
        QVERIFY(!runner.isRunning());
        runner.advanceTo(at(10));
        QCOMPARE(log.size(), 2);

        // cancelled where the next step checks: nothing more runs
        log.clear();
        runner.start(at(10));
        runner.advanceTo(at(11));
        QCOMPARE(log, (QStringList {u"check"_qs, u"after wait"_qs}));
        runner.cancel(at(11));
        QCOMPARE(log.size(), 2);
    }

    void charactersArePerceivedOnes()
    {
        QCOMPARE(demoCharacters(u"Ask?"_qs), (QStringList {u"A"_qs, u"s"_qs, u"k"_qs, u"?"_qs}));
        // an accent made of two code points, and a flag of two, are one character each
        QCOMPARE(demoCharacters(u"e\u0301🇵🇹"_qs).size(), 2);
        QVERIFY(demoCharacters({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoKit)
#include "tst_demokit.moc"
