import QtQuick
import Brimlet.Chrome

// A plain island button: its whole frame takes clicks, it lightens under the pointer, dims while
// pressed and when disabled, and gives its meaning as a tooltip.
Item {
    id: button

    property string tooltip
    property bool pointingCursor: false
    // the rounded wash drawn under the pointer; 0 draws none
    property real hoverRadius: 8
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    default property alias content: holder.data

    signal clicked()

    opacity: enabled ? (area.pressed ? 0.6 : 1) : 0.35

    Rectangle {
        anchors.fill: parent
        visible: button.hoverRadius > 0 && area.containsMouse && button.enabled
        radius: button.hoverRadius
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.pointingCursor && button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.clicked()
    }

    // made while the pointer is over the button: a screen of many buttons keeps no tooltips
    Loader {
        active: button.tooltip.length > 0 && area.containsMouse
        sourceComponent: IslandToolTip {
            target: button
            shown: true
            text: button.tooltip
        }
    }
}
