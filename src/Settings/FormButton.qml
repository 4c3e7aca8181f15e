import QtQuick
import QtQuick.Controls

// A push button of the settings forms, with room around its title. The button with the keyboard
// gets a ring of the accent colour: the style frames a focused button just as it draws the
// default one, so Tab onto "Save key" or "Connect Claude Desktop" would show nothing.
Button {
    id: button

    horizontalPadding: 12

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 4
        color: "transparent"
        border.width: 2
        border.color: button.palette.highlight
        visible: button.visualFocus
    }
}
