import QtQuick
import Brimlet.Chrome

// An icon button of the island, 28 or 32 points square, its icon centred.
IslandButton {
    id: button

    property string icon
    property real iconSize: 16
    property color color: IslandStyle.secondary
    property color hoverColor: color
    readonly property alias iconItem: glyph

    implicitWidth: 28
    implicitHeight: 28

    IslandIcon {
        id: glyph
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        name: button.icon
        color: button.hovered && button.enabled ? button.hoverColor : button.color
    }
}
