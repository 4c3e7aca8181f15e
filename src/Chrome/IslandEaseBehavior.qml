import QtQuick
import Brimlet.Chrome

// The rainbow's turn: eased in and out over its fixed duration, or set at once.
Behavior {
    id: behavior

    property int transition: IslandTransitions.None

    enabled: IslandTransitions.isAnimated(transition) && !IslandTransitions.isSpring(transition)

    NumberAnimation {
        duration: IslandTransitions.durationMs(IslandTransitions.LaunchRainbow)
        easing.type: Easing.Bezier
        easing.bezierCurve: IslandTransitions.launchRainbowBezier
    }
}
