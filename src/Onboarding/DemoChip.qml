import QtQuick
import Brimlet.Chrome

// A project chip of the mock tasks island: its label on a capsule that brightens as
// `highlight` goes to 1 (the chip selected).
Item {
    id: chip

    property string text
    property real highlight: 0

    width: label.implicitWidth + 20
    height: label.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.06 + 0.12 * chip.highlight)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: Qt.rgba(1, 1, 1, 0.55 + 0.45 * chip.highlight)
    }
}
