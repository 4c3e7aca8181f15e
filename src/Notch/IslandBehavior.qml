import QtQuick
import Brimlet.Notch

// Carries a change of an island value with the transition the view-model tagged it with:
// a critically damped spring, the rainbow's ease, or no animation at all.
Behavior {
    id: behavior

    property int transition: IslandTransitions.None

    enabled: IslandTransitions.isAnimated(transition)

    animation: IslandTransitions.isSpring(behavior.transition) ? spring : ease

    SpringAnimation {
        id: spring
        spring: IslandTransitions.quickSpringStiffness(behavior.transition)
        damping: IslandTransitions.quickSpringDamping(behavior.transition)
        epsilon: 0.01
    }
    NumberAnimation {
        id: ease
        duration: IslandTransitions.durationMs(behavior.transition)
        easing.type: Easing.Bezier
        easing.bezierCurve: IslandTransitions.launchRainbowBezier
    }
}
