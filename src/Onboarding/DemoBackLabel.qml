import QtQuick
import Brimlet.Chrome

// The wing bar's way back as the demo islands draw it: a chevron and the title, in the wing's
// navigation font.
Row {
    id: label

    property string title

    spacing: 4

    IslandIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 13
        height: 13
        name: "chevron.left"
        color: Qt.rgba(1, 1, 1, 0.55)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: label.title
        textFormat: Text.PlainText
        font: IslandStyle.wingNav
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
