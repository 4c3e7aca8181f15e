#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The one place where the island's motion is defined. The view-model tags each change of an
// animated value with the transition that should carry it; the views read the spring parameters
// for that tag from here. Every spring is critically damped, so nothing overshoots.
class IslandTransitions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(double screenInsertOffset READ screenInsertOffset CONSTANT)
    Q_PROPERTY(double screenRemoveOffset READ screenRemoveOffset CONSTANT)
    Q_PROPERTY(double screenScale READ screenScale CONSTANT)
    Q_PROPERTY(QVariantList launchRainbowBezier READ launchRainbowBezier CONSTANT)

public:
    enum Transition {
        None, // applied at once, without animation
        Opening,
        Closing,
        Resize,
        Hover,
        HoverAccent,
        ContentFadeOut,
        ScreenSwap,
        LaunchRainbow, // ease in and out over a fixed duration
        LaunchRainbowFade,
        ReorderShift, // rows of a reorder list sliding aside for the dragged one
    };
    Q_ENUM(Transition)

    struct Spring
    {
        double response = 0; // seconds
        double dampingFraction = 1;
    };

    // Qt Quick's SpringAnimation steps its spring in 16 ms increments, with `spring` and
    // `damping` per step; these are the values that give the spring of the given response and
    // damping fraction (unit mass, stiffness (2π/r)², damping coefficient 4πζ/r).
    struct QuickSpring
    {
        double spring = 0;
        double damping = 0;
        double mass = 1;
    };

    explicit IslandTransitions(QObject *parent = nullptr);

    static Spring spring(Transition transition);
    static QuickSpring quickSpring(Spring spring);
    static constexpr int launchRainbowDurationMs = 2400;
    static QEasingCurve launchRainbowCurve();

    Q_INVOKABLE static bool isAnimated(Transition transition) { return transition != None; }
    Q_INVOKABLE static bool isSpring(Transition transition)
    {
        return transition != None && transition != LaunchRainbow;
    }
    Q_INVOKABLE static double quickSpringStiffness(Transition transition);
    Q_INVOKABLE static double quickSpringDamping(Transition transition);
    Q_INVOKABLE static int durationMs(Transition transition);

    // A critically damped spring leaving its start at rest, as an easing curve over
    // durationMs() of the spring: the share of the way covered at each moment, exactly 1 at the
    // end. (Every spring's duration is the same multiple of 1/ω, so one curve serves them all.)
    static QEasingCurve springCurve();

    // The screen transition: content comes in from 8 points below and leaves 6 points upwards,
    // fading and scaling vertically to 0.985 about its top edge. The two halves are not mirror
    // images.
    static double screenInsertOffset() { return 8; }
    static double screenRemoveOffset() { return -6; }
    static double screenScale() { return 0.985; }

    enum class ScreenPhase { Insertion, Removal };
    // How a screen's content is drawn on its way in or out: `progress` 1 is the content in place,
    // 0 the far end of the transition (invisible, moved and scaled). Opacity, move and scale all
    // follow the one animated progress, as they share the animation that drives the change.
    struct ScreenPose
    {
        double opacity = 1;
        double yOffset = 0; // points, downwards
        double yScale = 1; // about the content's top edge; the width is never scaled

        friend bool operator==(const ScreenPose &, const ScreenPose &) = default;
    };
    static ScreenPose screenPose(ScreenPhase phase, double progress);
    static QVariantList launchRainbowBezier();
};
