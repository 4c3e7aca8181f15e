import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// A message about something that failed: red, readable on a light and on a dark window.
Label {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    color: SettingsLook.errorColor
}
