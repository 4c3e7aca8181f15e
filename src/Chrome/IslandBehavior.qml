import QtQuick
import Brimlet.Chrome

// Carries a change of an island value with the spring the view-model tagged it with, or lands it
// at once when the change is tagged with no animation.
Behavior {
    id: behavior

    property int transition: IslandTransitions.None

    enabled: IslandTransitions.isSpring(transition)

    SpringAnimation {
        spring: IslandTransitions.quickSpringStiffness(behavior.transition)
        damping: IslandTransitions.quickSpringDamping(behavior.transition)
        epsilon: 0.01
    }
}
