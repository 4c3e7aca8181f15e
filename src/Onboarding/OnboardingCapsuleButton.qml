import QtQuick
import QtQuick.Templates as T
import Brimlet.Onboarding

// A button of the onboarding's pages: its label on a capsule (or on nothing), the whole capsule
// taking clicks, dimmed while pressed. The keyboard's frame is a ring around the capsule, apart
// from it, so that it shows whatever the capsule's colour.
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

        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: OnboardingLook.focusFrame
            visible: button.visualFocus
        }
    }
}
