import QtQuick
import Brimlet.Chrome

// A small plain text button of a card's footer ("Swap", "Source").
IslandButton {
    id: button

    property string title
    property color textColor: IslandStyle.secondary

    implicitWidth: label.implicitWidth + 4
    implicitHeight: label.implicitHeight + 2
    hoverRadius: 4

    Text {
        id: label
        anchors.centerIn: parent
        text: button.title
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: button.textColor
    }
}
