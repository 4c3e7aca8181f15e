import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Views

// A source of the answer as a small capsule: a link symbol and the site's name; the source's
// title is its tooltip.
IslandButton {
    id: chip

    property string label

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 8
    pointingCursor: true
    hoverRadius: 0

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, chip.hovered ? 0.18 : 0.12)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            name: "link"
            color: IslandStyle.secondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            font: IslandStyle.caption2
            color: IslandStyle.primary
            opacity: 0.85
            maximumLineCount: 1
        }
    }
}
