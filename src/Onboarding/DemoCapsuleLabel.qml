import QtQuick

// A text on a capsule, as the sample mini-apps draw their buttons and chips (none of them
// reacts to clicks).
Rectangle {
    id: capsule

    property string text
    property color textColor: "white"
    property int pixelSize: 13
    property int weight: Font.DemiBold
    property real horizontalInset: 14
    property real verticalInset: 8

    width: label.implicitWidth + 2 * horizontalInset
    height: label.implicitHeight + 2 * verticalInset
    radius: height / 2

    Text {
        id: label
        anchors.centerIn: parent
        text: capsule.text
        textFormat: Text.PlainText
        color: capsule.textColor
        font.pixelSize: capsule.pixelSize
        font.weight: capsule.weight
    }
}
