import QtQuick
import Brimlet.Chrome

// A small plain text button of a card's footer ("Swap", "Source").
IslandButton {
    id: button

    property string title
    property color textColor: IslandStyle.secondary

    // room round the title for the frame the keyboard shows
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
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
