import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome

// The red "Now" line of today's list.
RowLayout {
    id: line

    property string text

    spacing: 8

    Rectangle {
        Layout.topMargin: 2
        Layout.bottomMargin: 2
        width: 6
        height: 6
        radius: 3
        color: Qt.rgba(1, 0.23, 0.19, 0.85)
    }
    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: Qt.rgba(1, 0.23, 0.19, 0.45)
    }
    Text {
        text: line.text
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: Qt.rgba(1, 0.23, 0.19, 0.85)
    }
}
