import QtQuick
import QtQuick.Controls

// A push button of the settings forms, with room around its title and the keyboard's frame: the
// style frames a focused button just as it draws the default one, so Tab onto "Save key" or
// "Connect Claude Desktop" would show nothing.
Button {
    id: button

    horizontalPadding: 12

    KeyboardFrame {
        shown: button.visualFocus
    }
}
