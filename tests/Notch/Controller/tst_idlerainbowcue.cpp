#include "FakeClock.h"
#include "FakeIslandNavigation.h"
#include "Notch/Controller/IdleRainbowCue.h"
#include "Platform/Desktop/MotionPreference.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Mode = IdleRainbowCue::IdleRainbowMode;
using Transition = IslandTransitions::Transition;

// The rainbow cue against a stand-in state machine: the glow and the transitions it carries them
// with (the closed pill's size follows both), and how it waits for the island to be closed and at
// rest.
class TestIdleRainbowCue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readyCueWaitsForCollapseAndFades();
    void cueShowsOnlyOnADrawnClosedIsland_data();
    void cueShowsOnlyOnADrawnClosedIsland();
    void launchFlashFollowsTheSettingAsItStarts();

private:
    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
};

void TestIdleRainbowCue::init()
{
    m_clock = std::make_unique<ScopedFakeClock>();
    m_motion.setReduceMotion(false);
    MotionPreference::setShared(&m_motion);
}

void TestIdleRainbowCue::cleanup()
{
    MotionPreference::setShared(nullptr);
    m_clock.reset();
}

void TestIdleRainbowCue::readyCueWaitsForCollapseAndFades()
{
    FakeIslandNavigation island;
    island.collapsing = true;
    IdleRainbowCue cue(island, m_motion);
    cue.playIdleRainbowCue(Mode::UntilOpenOrRecallTimeout, 80ms);

    m_clock->advance(200ms); // the collapse still runs: nothing shows
    QCOMPARE(cue.launchFlashIntensity(), 0.0);

    island.collapsing = false;
    m_clock->advance(40ms);
    QCOMPARE(cue.launchFlashIntensity(), 1.0);
    QCOMPARE(cue.flashTransition(), Transition::LaunchRainbowFade);

    // sweeps until the recall window is over, then fades and lets the pill shrink back
    m_clock->advance(14s);
    QCOMPARE(cue.launchFlashIntensity(), 1.0);
    m_clock->advance(4s);
    QCOMPARE(cue.launchFlashIntensity(), 0.0);
    QCOMPARE(cue.flashTransition(), Transition::LaunchRainbowFade);
    m_clock->advance(600ms);
    QCOMPARE(cue.launchFlashPhase(), 0.0);

    // opening stops a cue at once, without animation
    cue.playIdleRainbowCue(Mode::UntilOpenOrRecallTimeout, 0ms);
    m_clock->advance(10ms);
    QCOMPARE(cue.launchFlashIntensity(), 1.0);
    cue.cancelLaunchFlash();
    QCOMPARE(cue.launchFlashIntensity(), 0.0);
    QCOMPARE(cue.flashTransition(), Transition::None);
}

void TestIdleRainbowCue::cueShowsOnlyOnADrawnClosedIsland_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("closedIslandShown");
    QTest::addColumn<bool>("shows");
    QTest::newRow("closed, drawn") << false << true << true;
    QTest::newRow("open") << true << true << false;
    // a screen without a notch draws nothing of the closed island
    QTest::newRow("closed, not drawn") << false << false << false;
}

void TestIdleRainbowCue::cueShowsOnlyOnADrawnClosedIsland()
{
    QFETCH(bool, open);
    QFETCH(bool, closedIslandShown);
    QFETCH(bool, shows);
    FakeIslandNavigation island;
    if (open) {
        island.screen = IslandState::Answering;
        island.presented = IslandState::Answering;
    }
    island.closedIslandShown = closedIslandShown;
    IdleRainbowCue cue(island, m_motion);
    QSignalSpy intensity(&cue, &IdleRainbowCue::launchFlashIntensityChanged);
    QSignalSpy phase(&cue, &IdleRainbowCue::launchFlashPhaseChanged);
    cue.playLaunchFlashOnce();
    m_clock->advance(500ms);
    QCOMPARE(cue.launchFlashIntensity() > 0, shows);
    m_clock->advance(5s);
    QCOMPARE(cue.launchFlashIntensity(), 0.0);
    QCOMPARE(intensity.count(), shows ? 2 : 0);
    QCOMPARE(phase.isEmpty(), !shows);
    QVERIFY(cue.didPlayLaunchFlash());

    // nor does the ready cue
    intensity.clear();
    cue.playIdleRainbowCue(Mode::UntilOpenOrRecallTimeout, 80ms);
    m_clock->advance(100ms);
    QCOMPARE(cue.launchFlashIntensity() > 0, shows);
}

// The desktop's reduce-motion setting may come in after the launch flash was scheduled (it is read
// in the background at the program's start): the flash follows what it says when it starts.
void TestIdleRainbowCue::launchFlashFollowsTheSettingAsItStarts()
{
    FakeIslandNavigation island;
    IdleRainbowCue cue(island, m_motion);
    cue.playLaunchFlashOnce();
    m_motion.setReduceMotion(true);
    m_clock->advance(5s);
    QCOMPARE(cue.launchFlashIntensity(), 0.0);

    // the ready cue shows a still, fainter glow
    cue.playIdleRainbowCue(Mode::UntilOpenOrRecallTimeout, 80ms);
    m_motion.setReduceMotion(false);
    m_clock->advance(100ms);
    QCOMPARE(cue.launchFlashIntensity(), 1.0);
}

QTEST_MAIN(TestIdleRainbowCue)
#include "tst_idlerainbowcue.moc"
