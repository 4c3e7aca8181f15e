import QtQuick
import Brimlet.Chrome

// A vertical list whose rows are put in a new order by dragging them at their leading edge.
// The caller keeps the items: it moves one on moveRequested and saves the order on commit.
// Every row is made; a long list uses a list view with the same pieces (GestureReorderGrip,
// GestureReorderShift) over its controller instead.
Item {
    id: list

    // the items, and the field of an item that identifies it
    property var model: []
    property string keyRole: "id"
    property real spacing: 6
    property real handleHitWidth: 28
    // builds one row; it sees `modelData` (the item) and `index`
    property Component row
    readonly property alias isDragging: reorder.dragging

    signal moveRequested(int from, int to)
    signal commit()

    implicitHeight: column.implicitHeight

    function keyOf(item) {
        return item[keyRole]
    }

    GestureReorderController {
        id: reorder
        spacing: list.spacing
        keys: Array.from(list.model, list.keyOf)
        onMoveRequested: (from, to) => list.moveRequested(from, to)
        onCommitted: list.commit()
    }

    Column {
        id: column
        width: list.width
        spacing: list.spacing
        // Up and Down from row to row
        Keys.onPressed: event => event.accepted
                        = RowArrowKeys.moveInColumn(column, event.key, event.modifiers)

        Repeater {
            model: list.model

            delegate: Item {
                id: slot

                required property var modelData
                required property int index
                readonly property var key: list.keyOf(modelData)

                width: column.width
                height: rowLoader.height
                opacity: reorder.dragging && reorder.isDragged(key) ? 0 : 1
                onYChanged: reorder.reportFrame(key, Qt.rect(x, y, width, height))
                onHeightChanged: reorder.reportFrame(key, Qt.rect(x, y, width, height))

                transform: GestureReorderShift {
                    controller: reorder
                    index: slot.index
                }

                Loader {
                    id: rowLoader
                    width: parent.width
                    sourceComponent: list.row
                    property var modelData: slot.modelData
                    property int index: slot.index
                }

                GestureReorderGrip {
                    width: list.handleHitWidth
                    controller: reorder
                    key: slot.key
                    index: slot.index
                }
            }
        }
    }

    // the lifted row, following the pointer above everything
    Loader {
        active: reorder.dragging
        z: 100
        enabled: false
        x: 0
        y: reorder.startFrame.y + reorder.dragTranslation
        width: reorder.startFrame.width > 0 ? reorder.startFrame.width : list.width
        sourceComponent: list.row
        property var modelData: reorder.dragging ? list.model[reorder.startIndex] : undefined
        property int index: reorder.startIndex
    }
}
