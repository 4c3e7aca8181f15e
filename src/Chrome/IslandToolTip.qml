import QtQuick
import Brimlet.Chrome

// A tooltip of the island: its text as plain text on a dark plate, beside its target and inside
// the island, never over the target and never taking a click (IslandToolTipItem). Made in the
// target (or with `target` set); `shown` while the pointer rests on it.
IslandToolTipItem {
    id: tip

    property string text
    readonly property real maximumWidth: 260

    implicitWidth: Math.min(label.implicitWidth, maximumWidth) + 16
    implicitHeight: label.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        color: "#2c2c30"
        radius: 6
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Text {
        id: label
        x: 8
        y: 5
        width: Math.min(implicitWidth, tip.maximumWidth)
        text: tip.text
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.primary
        wrapMode: Text.Wrap
    }
}
