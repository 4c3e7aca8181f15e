import QtQuick
import Brimlet.Chrome

// Two wing icons side by side, each in a 28 × 28 frame, as the open island's wing bar shows them.
Row {
    id: pair

    property string first
    property string second
    property color color: Qt.rgba(1, 1, 1, 0.55)
    property real iconSize: 16

    Item {
        width: 28
        height: 28
        IslandIcon {
            anchors.centerIn: parent
            width: pair.iconSize
            height: pair.iconSize
            name: pair.first
            color: pair.color
        }
    }
    Item {
        width: 28
        height: 28
        IslandIcon {
            anchors.centerIn: parent
            width: pair.iconSize
            height: pair.iconSize
            name: pair.second
            color: pair.color
        }
    }
}
