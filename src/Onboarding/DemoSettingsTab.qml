import QtQuick
import Brimlet.Chrome

// A tab of the mock settings window's toolbar: the pane's symbol over its name, the selected one
// in the accent colour.
Column {
    id: tab

    property string label
    property string symbol
    property bool selected: false
    readonly property color accent: Qt.rgba(0.04, 0.52, 1.0, 1)

    spacing: 3

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 28
        height: 22
        radius: 6
        color: tab.selected ? Qt.rgba(0.04, 0.52, 1.0, 0.14) : "transparent"
        IslandIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: tab.symbol
            color: tab.selected ? tab.accent : Qt.rgba(0, 0, 0, 0.35)
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: tab.label
        textFormat: Text.PlainText
        color: Qt.rgba(0, 0, 0, tab.selected ? 0.7 : 0.35)
        font.pixelSize: 8
        font.weight: Font.Medium
    }
}
