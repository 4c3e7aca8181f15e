import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A pane whose controls are still to come: it says what it will hold.
ColumnLayout {
    id: pane

    property string heading
    property string summary

    spacing: 8

    Label {
        text: pane.heading
        font.pixelSize: 20
        font.bold: true
        textFormat: Text.PlainText
    }
    Label {
        Layout.fillWidth: true
        text: pane.summary
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        opacity: 0.8
    }
    Item { Layout.fillHeight: true }
}
