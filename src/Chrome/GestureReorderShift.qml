import QtQuick
import Brimlet.Chrome

// How far a row of a drag-to-reorder list slides aside while another row is dragged past it:
// with the reorder spring while the drag goes on, at once when it ends.
Translate {
    id: shift

    property GestureReorderController controller
    property int index
    // false for a row outside the reorderable part of a list
    property bool reorderable: true

    y: controller && reorderable && controller.dragging ? controller.shiftFor(index) : 0

    Behavior on y {
        enabled: shift.controller !== null && shift.controller.animatesShift
        SpringAnimation {
            spring: IslandTransitions.quickSpringStiffness(IslandTransitions.ReorderShift)
            damping: IslandTransitions.quickSpringDamping(IslandTransitions.ReorderShift)
            epsilon: 0.01
        }
    }
}
