import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Views

// The back button of the wing bar: a chevron and the screen it goes back to.
IslandButton {
    id: button

    property string title

    implicitWidth: label.implicitWidth + 8
    implicitHeight: 32
    hoverRadius: 0

    Row {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            name: "chevron.left"
            color: button.hovered ? IslandStyle.primary : IslandStyle.secondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            font: IslandStyle.wingNav
            color: button.hovered ? IslandStyle.primary : IslandStyle.secondary
            maximumLineCount: 1
        }
    }
}
