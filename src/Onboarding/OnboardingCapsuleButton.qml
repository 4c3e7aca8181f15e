import QtQuick
import QtQuick.Templates as T

// A button of the onboarding's pages: its label on a capsule (or on nothing), the whole capsule
// taking clicks, dimmed while pressed.
T.AbstractButton {
    id: button

    property color textColor: "white"
    property color fillColor: "transparent"
    property int pixelSize: 16
    property int weight: Font.DemiBold
    property real capsulePadding: 14

    implicitWidth: implicitContentWidth + 2 * Math.max(capsulePadding, 14)
    implicitHeight: implicitContentHeight + 2 * capsulePadding
    focusPolicy: Qt.TabFocus
    opacity: pressed ? 0.75 : 1
    Accessible.name: text

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        color: button.textColor
        font.pixelSize: button.pixelSize
        font.weight: button.weight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: height / 2
        color: button.fillColor
        border.width: button.visualFocus ? 2 : 0
        border.color: Qt.rgba(0.04, 0.52, 1.0, 0.6)
    }
}
