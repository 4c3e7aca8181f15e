import QtQuick
import Brimlet.Settings

// A button whose action removes something the user cannot get back: its title is red.
FormButton {
    palette.buttonText: SettingsLook.destructiveColor
}
