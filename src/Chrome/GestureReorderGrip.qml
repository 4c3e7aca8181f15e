import QtQuick
import Brimlet.Chrome

// The grab zone at a row's leading edge in a drag-to-reorder list: as tall as the row, it takes
// the press before the row does, says "Drag to reorder" under the pointer, and tells the list's
// controller each step of a vertical drag of the row holding `key` at `index`.
Item {
    id: grip

    property GestureReorderController controller
    property var key
    property int index

    width: 28
    height: parent ? parent.height : 0

    HoverHandler { id: hover }

    // made while the pointer is over the zone: a long list keeps no tooltips
    Loader {
        active: hover.hovered && grip.controller && !grip.controller.dragging
        sourceComponent: IslandToolTip {
            visible: true
            text: "Drag to reorder"
        }
    }

    DragHandler {
        target: null
        xAxis.enabled: false
        dragThreshold: grip.controller ? grip.controller.dragThreshold : 3
        // the scroller around the list does not take the drag over once it has started
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onTranslationChanged: {
            if (active)
                grip.controller.dragChanged(grip.key, grip.index, translation.y)
        }
        onActiveChanged: {
            if (!active)
                grip.controller.dragEnded()
        }
    }
}
