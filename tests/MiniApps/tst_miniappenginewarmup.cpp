#include "FakeClock.h"
#include "MiniAppTestSupport.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppEngineWarmup.h"
#include "MiniApps/MiniAppPinStore.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace MiniAppTest;

namespace {

// An engine whose first view takes `pieces` steps to prepare once started.
class FakeEngine : public MiniAppEngineStarting
{
public:
    static constexpr int pieces = 3;
    bool tried = false;
    int starts = 0;
    int steps = 0;
    // steps asked for before the engine started
    int stepsTooEarly = 0;

    bool hasTriedEngine() const override { return tried; }
    void startEngine() override
    {
        ++starts;
        tried = true;
    }
    bool prepareNextStep() override
    {
        if (!tried) {
            ++stepsTooEarly;
            return false;
        }
        if (steps < pieces)
            ++steps;
        return steps < pieces;
    }
    bool isPrepared() const override { return tried && steps == pieces; }
};

enum class Sign { None, OpenedThisRun, OpenedLastRun, Pinned, Activity };

} // namespace

Q_DECLARE_METATYPE(Sign)

class TestMiniAppEngineWarmup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<FakeClock> m_clock;
    FakeEngine m_engine;

    Defaults &defaults() { return m_sandbox->defaults(); }
    std::unique_ptr<MiniAppEngineWarmup> makeWarmup()
    {
        return std::make_unique<MiniAppEngineWarmup>(m_engine, defaults(),
                                                     MiniAppPinStore::shared(),
                                                     MiniAppActivityStore::shared(), *m_clock);
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<Sandbox>();
        m_clock = std::make_unique<FakeClock>();
        m_engine = FakeEngine();
    }
    void cleanup()
    {
        m_clock.reset();
        m_sandbox.reset();
    }

    void startsOnlyOnASignOfUse_data()
    {
        QTest::addColumn<Sign>("sign");
        QTest::addColumn<bool>("engineTried");
        QTest::addColumn<int>("starts");
        QTest::newRow("no sign of use: never") << Sign::None << false << 0;
        QTest::newRow("an app opened this run") << Sign::OpenedThisRun << false << 1;
        QTest::newRow("an app opened in the last run") << Sign::OpenedLastRun << false << 1;
        QTest::newRow("a pinned app") << Sign::Pinned << false << 1;
        QTest::newRow("a live activity") << Sign::Activity << false << 1;
        QTest::newRow("engine already started or failed: nothing") << Sign::Pinned << true << 0;
    }
    void startsOnlyOnASignOfUse()
    {
        QFETCH(Sign, sign);
        QFETCH(bool, engineTried);
        QFETCH(int, starts);
        m_engine.tried = engineTried;
        if (sign == Sign::OpenedLastRun)
            defaults().setValue(MiniAppEngineWarmup::OpenedLastRunKey, true);
        if (sign == Sign::Pinned)
            QVERIFY(MiniAppPinStore::shared().pin(QStringLiteral("app.test.timer")));
        if (sign == Sign::Activity) {
            MiniAppActivity focus;
            focus.appId = QStringLiteral("app.test.timer");
            focus.activityId = QStringLiteral("focus");
            focus.title = QStringLiteral("Focus");
            QVERIFY(MiniAppActivityStore::shared().upsert(focus));
        }
        auto warmup = makeWarmup();
        if (sign == Sign::OpenedThisRun)
            warmup->noteAppOpened();

        warmup->setIslandResting(true);
        m_clock->advance(MiniAppEngineWarmup::AfterStart - 1ms);
        QCOMPARE(m_engine.starts, 0);
        m_clock->advance(1h);
        QCOMPARE(m_engine.starts, starts);
        // closing and opening again never starts it twice
        warmup->setIslandResting(false);
        warmup->setIslandResting(true);
        m_clock->advance(1h);
        QCOMPARE(m_engine.starts, starts);
    }

    // The engine starts only once the island has rested for the whole delay: an open cancels the
    // countdown and the next close begins it again.
    void waitsForTheIslandToRest()
    {
        QVERIFY(MiniAppPinStore::shared().pin(QStringLiteral("app.test.timer")));
        auto warmup = makeWarmup();
        m_clock->advance(1h); // open since start
        QCOMPARE(m_engine.starts, 0);

        warmup->setIslandResting(true);
        m_clock->advance(MiniAppEngineWarmup::AfterStart - 1ms);
        warmup->setIslandResting(false);
        m_clock->advance(1h);
        QCOMPARE(m_engine.starts, 0);

        warmup->setIslandResting(true);
        m_clock->advance(MiniAppEngineWarmup::AfterClose - 1ms);
        QCOMPARE(m_engine.starts, 0);
        m_clock->advance(1ms);
        QCOMPARE(m_engine.starts, 1);
    }

    // An app opened on the island while counting down starts the engine itself.
    void leavesAnEngineStartedMeanwhile()
    {
        defaults().setValue(MiniAppEngineWarmup::OpenedLastRunKey, true);
        auto warmup = makeWarmup();
        warmup->setIslandResting(true);
        m_engine.tried = true;
        m_clock->advance(1h);
        QCOMPARE(m_engine.starts, 0);
    }

    // A sign that appears while the island rests counts down from then.
    void followsSignsAsTheyCome()
    {
        auto warmup = makeWarmup();
        warmup->setIslandResting(true);
        m_clock->advance(1h);
        QVERIFY(!warmup->isCountingDown());
        QVERIFY(MiniAppPinStore::shared().pin(QStringLiteral("app.test.timer")));
        QVERIFY(warmup->isCountingDown());
        m_clock->advance(MiniAppEngineWarmup::AfterClose);
        QCOMPARE(m_engine.starts, 1);
    }

    // An open is remembered for the next run only, and written once the island rests (not in
    // the open's own frames).
    void remembersAnOpenForTheNextRun()
    {
        const QString key = MiniAppEngineWarmup::OpenedLastRunKey;
        {
            auto warmup = makeWarmup();
            warmup->noteAppOpened();
            QVERIFY(!defaults().contains(key));
            warmup->setIslandResting(true);
            QCOMPARE(defaults().value(key), QVariant(true));
        }
        {
            auto nextRun = makeWarmup();
            QVERIFY(nextRun->hasSignOfUse());
            QVERIFY(!defaults().contains(key));
        }
        QVERIFY(!makeWarmup()->hasSignOfUse());

        // a run that ends with the island open still tells the next one
        makeWarmup()->noteAppOpened();
        QCOMPARE(defaults().value(key), QVariant(true));
    }

    // After the start, the first view's pieces follow one a turn, StepGap apart, while the island
    // stays at rest; a rest that ends halts them and the next goes on after AfterClose. An engine
    // started by an open is prepared on the next rest the same way.
    void preparesTheFirstViewPieceByPieceAtRest_data()
    {
        QTest::addColumn<bool>("startedByAnOpen");
        QTest::addColumn<int>("piecesBeforeTheIslandOpens");
        QTest::newRow("started at rest, never interrupted") << false << FakeEngine::pieces;
        QTest::newRow("started at rest, the island opens after a piece") << false << 1;
        QTest::newRow("started at rest, the island opens at once") << false << 0;
        QTest::newRow("started by an open") << true << 1;
    }
    void preparesTheFirstViewPieceByPieceAtRest()
    {
        QFETCH(bool, startedByAnOpen);
        QFETCH(int, piecesBeforeTheIslandOpens);
        QVERIFY(MiniAppPinStore::shared().pin(QStringLiteral("app.test.timer")));
        auto warmup = makeWarmup();
        if (startedByAnOpen) {
            m_engine.tried = true;
            warmup->noteAppOpened();
        }
        warmup->setIslandResting(true);
        m_clock->advance(MiniAppEngineWarmup::AfterStart);
        QCOMPARE(m_engine.starts, startedByAnOpen ? 0 : 1);
        // not in the start's own turn; with no start, at the end of the rest's delay
        const int firstPiece = startedByAnOpen ? 1 : 0;
        QCOMPARE(m_engine.steps, firstPiece);
        for (int piece = firstPiece + 1; piece <= piecesBeforeTheIslandOpens; ++piece) {
            m_clock->advance(MiniAppEngineWarmup::StepGap - 1ms);
            QCOMPARE(m_engine.steps, piece - 1);
            m_clock->advance(1ms);
            QCOMPARE(m_engine.steps, piece);
        }
        if (piecesBeforeTheIslandOpens < FakeEngine::pieces) {
            warmup->setIslandResting(false);
            m_clock->advance(1h);
            QCOMPARE(m_engine.steps, piecesBeforeTheIslandOpens);
            warmup->setIslandResting(true);
            m_clock->advance(MiniAppEngineWarmup::AfterClose - 1ms);
            QCOMPARE(m_engine.steps, piecesBeforeTheIslandOpens);
            m_clock->advance(1h);
        }
        QCOMPARE(m_engine.steps, FakeEngine::pieces);
        // prepared once: later rests ask for nothing more
        warmup->setIslandResting(false);
        warmup->setIslandResting(true);
        m_clock->advance(1h);
        QVERIFY(!warmup->isCountingDown());
        QCOMPARE(m_engine.stepsTooEarly, 0);
        QCOMPARE(m_engine.starts, startedByAnOpen ? 0 : 1);
    }

    void turnedOffInTheDefaults()
    {
        defaults().setValue(MiniAppEngineWarmup::EnabledKey, false);
        QVERIFY(MiniAppPinStore::shared().pin(QStringLiteral("app.test.timer")));
        auto warmup = makeWarmup();
        warmup->setIslandResting(true);
        m_clock->advance(1h);
        QCOMPARE(m_engine.starts, 0);
    }
};

QTEST_GUILESS_MAIN(TestMiniAppEngineWarmup)
#include "tst_miniappenginewarmup.moc"
