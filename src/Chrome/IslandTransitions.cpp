#include "IslandTransitions.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// SpringAnimation advances its spring in fixed steps of this length.
constexpr double quickStepSeconds = 0.016;

// ωt at which a critically damped spring from rest is within 0.1 % of its target:
// (1 + ωt)·e^(−ωt) = 0.001.
constexpr double settledOmegaTime = 9.23;

// The way a critically damped spring from rest has covered after ωt = k·u, scaled so that the
// last 0.1 % is covered by the end (u = 1) rather than left as a jump.
double criticallyDampedEase(double u)
{
    const auto remaining = [](double omegaTime) { return (1 + omegaTime) * std::exp(-omegaTime); };
    if (u <= 0)
        return 0;
    if (u >= 1)
        return 1;
    const double atEnd = remaining(settledOmegaTime);
    return (1 - remaining(settledOmegaTime * u)) / (1 - atEnd);
}

} // namespace

IslandTransitions::IslandTransitions(QObject *parent)
    : QObject(parent)
{
}

IslandTransitions::Spring IslandTransitions::spring(Transition transition)
{
    switch (transition) {
    case Opening:
        return {0.32, 1.0};
    case Closing:
        return {0.34, 1.0};
    case Resize:
        return {0.28, 1.0};
    case Hover:
        return {0.22, 1.0};
    case HoverAccent:
        return {0.28, 1.0};
    case ContentFadeOut:
        return {0.18, 1.0};
    case ScreenSwap:
        return {0.26, 1.0};
    case LaunchRainbowFade:
        return {0.55, 1.0};
    case ReorderShift:
        return {0.28, 0.86};
    case None:
    case LaunchRainbow:
        break;
    }
    return {};
}

IslandTransitions::QuickSpring IslandTransitions::quickSpring(Spring spring)
{
    if (spring.response <= 0)
        return {};
    const double omega = 2 * std::numbers::pi / spring.response;
    const double stiffness = omega * omega;
    const double damping = 4 * std::numbers::pi * spring.dampingFraction / spring.response;
    QuickSpring quick;
    quick.spring = stiffness * quickStepSeconds;
    // SpringAnimation clamps damping to 1 (each step then forgets the previous velocity: the
    // fastest springs approach their target exponentially, still without overshoot).
    quick.damping = std::min(damping * quickStepSeconds, 1.0);
    return quick;
}

QEasingCurve IslandTransitions::launchRainbowCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

double IslandTransitions::quickSpringStiffness(Transition transition)
{
    return quickSpring(spring(transition)).spring;
}

double IslandTransitions::quickSpringDamping(Transition transition)
{
    return quickSpring(spring(transition)).damping;
}

int IslandTransitions::durationMs(Transition transition)
{
    if (transition == LaunchRainbow)
        return launchRainbowDurationMs;
    // How long a critically damped spring takes to come within 0.1 % of its target from rest.
    const Spring s = spring(transition);
    if (s.response <= 0)
        return 0;
    return int(settledOmegaTime * s.response / (2 * std::numbers::pi) * 1000 + 0.5);
}

QEasingCurve IslandTransitions::springCurve()
{
    QEasingCurve curve;
    curve.setCustomType(criticallyDampedEase);
    return curve;
}

IslandTransitions::ScreenPose IslandTransitions::screenPose(ScreenPhase phase, double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    const double far
        = phase == ScreenPhase::Insertion ? screenInsertOffset() : screenRemoveOffset();
    return {p, (1 - p) * far, screenScale() + (1 - screenScale()) * p};
}

QVariantList IslandTransitions::launchRainbowBezier()
{
    return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
}
