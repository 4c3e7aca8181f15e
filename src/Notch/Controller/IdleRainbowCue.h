#pragma once

#include "Chrome/IslandTransitions.h"
#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class IslandNavigation;
class MotionPreference;

// The rainbow that runs around the closed pill while the pill grows a little: once as the launch
// flash when the island is first shown, and as the ready cue, sweep after sweep for up to 15 s,
// when an answer has finished while the island was closed. With less motion asked for there is
// no launch flash and the ready cue is a still, dimmer glow. The views draw it from the two
// numbers below, each change tagged with the transition that carries it; the closed pill grows
// and shrinks with the glow's strength, carried by the same transition.
class IdleRainbowCue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rainbow cue is a part of the island's view-model.")

    Q_PROPERTY(
        double launchFlashIntensity READ launchFlashIntensity NOTIFY launchFlashIntensityChanged)
    Q_PROPERTY(double launchFlashPhase READ launchFlashPhase NOTIFY launchFlashPhaseChanged)
    Q_PROPERTY(IslandTransitions::Transition flashTransition READ flashTransition NOTIFY
                   flashTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition phaseTransition READ phaseTransition NOTIFY
                   phaseTransitionChanged)

public:
    using Transition = IslandTransitions::Transition;

    enum class IdleRainbowMode { Once, UntilOpenOrRecallTimeout };
    Q_ENUM(IdleRainbowMode)

    static constexpr std::chrono::milliseconds readyCueSettleDelay {80};

    // `motion`: the desktop's reduce-motion switch, read as each cue starts.
    IdleRainbowCue(IslandNavigation &navigation, MotionPreference &motion,
                   QObject *parent = nullptr);

    // the glow's strength (0…1) and the rainbow's turn (0 to 1 is one full turn)
    double launchFlashIntensity() const { return m_launchFlashIntensity; }
    double launchFlashPhase() const { return m_launchFlashPhase; }
    Transition flashTransition() const { return m_flashTransition; }
    Transition phaseTransition() const { return m_phaseTransition; }
    bool didPlayLaunchFlash() const { return m_didPlayLaunchFlash; }

    // Starts a cue after `settleDelay` (and after a running collapse), replacing the one before.
    void playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay);
    // The launch flash, played once when the island's view is first shown.
    Q_INVOKABLE void playLaunchFlashOnce();
    // Stops any cue at once, without animation (the island opens).
    void cancelLaunchFlash();

Q_SIGNALS:
    void launchFlashIntensityChanged();
    void launchFlashPhaseChanged();
    void flashTransitionChanged();
    void phaseTransitionChanged();

private:
    void fadeIdleRainbowOut();
    void startCueWhenSettled(IdleRainbowMode mode, quint64 run);
    void showCue(IdleRainbowMode mode, bool reduceMotion, quint64 run);
    void sweepUntilTimeout(bool reduceMotion, std::chrono::milliseconds deadline, quint64 run);
    void setLaunchFlashIntensity(double intensity, Transition transition);
    void setLaunchFlashPhase(double phase, Transition transition);

    IslandNavigation &m_navigation;
    MotionPreference &m_motion;
    double m_launchFlashIntensity = 0;
    double m_launchFlashPhase = 0;
    Transition m_flashTransition = Transition::None;
    Transition m_phaseTransition = Transition::None;
    bool m_didPlayLaunchFlash = false;
    // renewed by every start and stop, so a superseded cue's timers do nothing
    quint64 m_launchFlashRun = 0;
    ScheduledCall m_launchFlashTask;
};
