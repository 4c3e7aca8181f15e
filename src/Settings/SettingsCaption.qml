import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// An explanation under a settings control: the smaller caption size, the secondary colour, and
// as many lines as the text needs.
Label {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    wrapMode: Text.WordWrap
    font.pointSize: SettingsLook.captionPointSize
    opacity: 0.72
}
