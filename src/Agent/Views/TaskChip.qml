import QtQuick
import Brimlet.Chrome

// A project chip of the tasks screen: its title on a capsule, lighter while selected.
IslandButton {
    id: chip

    property string title
    property bool selected: false

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10
    hoverRadius: height / 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, chip.selected ? 0.18 : 0.06)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.title
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.primary
    }
}
