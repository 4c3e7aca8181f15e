/*
 * Runs each cue as a chain of timed steps: settle, wait out a collapse, check that the closed pill
 * is drawn, light up, sweep, fade, reset. The pending step sits in m_launchFlashTask and carries
 * the run number it was scheduled under; a step whose number is no longer current ends its chain.
 * Intensity and phase jump to their targets here, while the transition tag set with them tells the
 * views how to animate.
 */
#include "IdleRainbowCue.h"

#include "IslandNavigation.h"
#include "Platform/Desktop/MotionPreference.h"

using namespace std::chrono_literals;

namespace {

constexpr auto cueCollapsePoll = 40ms;
constexpr auto onceSweepHold = 2100ms;
constexpr auto readyCueLength = 15000ms;
constexpr auto stillGlowPoll = 200ms;
constexpr auto sweepLength = std::chrono::milliseconds(IslandTransitions::launchRainbowDurationMs);
constexpr auto cueFadeDuration = 600ms;
constexpr auto launchFlashSettle = 400ms;
constexpr double reducedCueIntensity = 0.55;

} // namespace

IdleRainbowCue::IdleRainbowCue(IslandNavigation &navigation, MotionPreference &motion,
                               QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_motion(motion)
{
}

void IdleRainbowCue::playLaunchFlashOnce()
{
    if (m_didPlayLaunchFlash)
        return;
    // Set before the cue is scheduled, so the flash counts as played even if a later check drops
    // it.
    m_didPlayLaunchFlash = true;
    playIdleRainbowCue(IdleRainbowMode::Once, launchFlashSettle);
}

void IdleRainbowCue::playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay)
{
    m_launchFlashTask.cancel();
    // The new number disarms callbacks of the previous cue, and the reset below makes this one
    // start dark.
    const quint64 run = ++m_launchFlashRun;
    setLaunchFlashPhase(0, Transition::None);
    setLaunchFlashIntensity(0, Transition::None);
    m_launchFlashTask = Clock::shared().schedule(
        std::max(settleDelay, 0ms), this, [this, mode, run] { startCueWhenSettled(mode, run); });
}

void IdleRainbowCue::startCueWhenSettled(IdleRainbowMode mode, quint64 run)
{
    if (run != m_launchFlashRun)
        return;
    // If the collapse ends 90 ms after the first check, the cue goes on at the third recheck, at
    // 120 ms.
    if (m_navigation.isCollapsing()) { // wait for a running collapse to finish
        m_launchFlashTask = Clock::shared().schedule(
            cueCollapsePoll, this, [this, mode, run] { startCueWhenSettled(mode, run); });
        return;
    }
    // an open island, or a closed one that is not drawn (no notch), shows no cue: painting one
    // nobody sees would cost its frames all the same
    if (!m_navigation.isClosed() || !m_navigation.showsClosedIsland())
        return;
    // The desktop's setting is asked for only now: at the program's start it may still be on its
    // way when the launch flash is scheduled.
    const bool reduceMotion = m_motion.reduceMotion();
    if (reduceMotion && mode == IdleRainbowMode::Once)
        return; // no launch flash for those who asked for less motion
    showCue(mode, reduceMotion, run);
}

void IdleRainbowCue::showCue(IdleRainbowMode mode, bool reduceMotion, quint64 run)
{
    setLaunchFlashIntensity(reduceMotion ? reducedCueIntensity : 1, Transition::LaunchRainbowFade);

    if (mode == IdleRainbowMode::Once) {
        setLaunchFlashPhase(1, Transition::LaunchRainbow);
        m_launchFlashTask = Clock::shared().schedule(onceSweepHold, this, [this, run] {
            if (run == m_launchFlashRun)
                fadeIdleRainbowOut();
        });
        return;
    }
    // The deadline is a fixed point on the clock, so repeated sweeps cannot push it back.
    sweepUntilTimeout(reduceMotion, Clock::shared().elapsed() + readyCueLength, run);
}

void IdleRainbowCue::sweepUntilTimeout(bool reduceMotion, std::chrono::milliseconds deadline,
                                       quint64 run)
{
    if (run != m_launchFlashRun)
        return;
    const bool closed = m_navigation.isClosed();
    // The deadline is checked between sweeps, so the last sweep always completes.
    if (Clock::shared().elapsed() < deadline && closed) {
        auto next = [this, reduceMotion, deadline, run] {
            sweepUntilTimeout(reduceMotion, deadline, run);
        };
        // Nothing moves here; the short poll only notices an opened island or the deadline. With
        // exact timers the 75th recheck falls on 15000 ms and starts the fade.
        if (reduceMotion) { // a still glow
            m_launchFlashTask = Clock::shared().schedule(stillGlowPoll, this, next);
            return;
        }
        // The previous sweep left the phase at 1; without this jump to 0 the setter would see no
        // change and no new sweep would run.
        setLaunchFlashPhase(0, Transition::None);
        setLaunchFlashPhase(1, Transition::LaunchRainbow);
        m_launchFlashTask = Clock::shared().schedule(sweepLength, this, next);
        return;
    }
    // An island that has opened ends the chain without a fade.
    if (closed)
        fadeIdleRainbowOut();
}

void IdleRainbowCue::fadeIdleRainbowOut()
{
    const quint64 run = m_launchFlashRun;
    setLaunchFlashIntensity(0, Transition::LaunchRainbowFade);
    // The phase returns to 0 only once the glow is gone, so the jump stays unseen. A cue started
    // or cancelled during the fade changes the run number, and this reset is skipped.
    m_launchFlashTask = Clock::shared().schedule(cueFadeDuration, this, [this, run] {
        if (run != m_launchFlashRun)
            return;
        setLaunchFlashPhase(0, Transition::None);
    });
}

void IdleRainbowCue::cancelLaunchFlash()
{
    m_launchFlashTask.cancel();
    ++m_launchFlashRun;
    if (m_launchFlashIntensity <= 0 && m_launchFlashPhase <= 0)
        return;
    setLaunchFlashIntensity(0, Transition::None);
    setLaunchFlashPhase(0, Transition::None);
}

void IdleRainbowCue::setLaunchFlashIntensity(double intensity, Transition transition)
{
    // The tag goes out before the value, so whoever reacts to the new value already finds its
    // transition.
    if (m_flashTransition != transition) {
        m_flashTransition = transition;
        Q_EMIT flashTransitionChanged();
    }
    if (m_launchFlashIntensity == intensity)
        return;
    m_launchFlashIntensity = intensity;
    Q_EMIT launchFlashIntensityChanged();
}

void IdleRainbowCue::setLaunchFlashPhase(double phase, Transition transition)
{
    if (m_phaseTransition != transition) {
        m_phaseTransition = transition;
        Q_EMIT phaseTransitionChanged();
    }
    if (m_launchFlashPhase == phase)
        return;
    m_launchFlashPhase = phase;
    Q_EMIT launchFlashPhaseChanged();
}
