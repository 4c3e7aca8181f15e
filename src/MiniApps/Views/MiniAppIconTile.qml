import QtQuick
import Brimlet.Chrome

// An app's or an activity's symbol centred on a rounded tile.
Rectangle {
    id: tile

    property string icon: "square.grid.2x2"
    property real iconSize: 15
    property color iconColor: Qt.rgba(1, 1, 1, 0.9)

    implicitWidth: 32
    implicitHeight: 32
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.08)

    IslandIcon {
        anchors.centerIn: parent
        width: tile.iconSize
        height: tile.iconSize
        visible: tile.icon.length > 0
        name: tile.icon
        color: tile.iconColor
    }
}
