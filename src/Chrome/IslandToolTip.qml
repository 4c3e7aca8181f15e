import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// A tooltip of the island: its text as plain text on a dark plate.
ToolTip {
    id: tip

    delay: 600
    timeout: -1
    margins: 4
    topPadding: 5
    bottomPadding: 5
    leftPadding: 8
    rightPadding: 8

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.primary
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: "#2c2c30"
        radius: 6
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
