import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One section of a settings form: its header, then its rows in a framed group, as the desktop's
// own settings show them. Rows are the section's children, laid out top to bottom.
ColumnLayout {
    id: section

    property string title
    default property alias rows: rowsColumn.data

    Layout.fillWidth: true
    spacing: 6

    Label {
        Layout.leftMargin: 2
        visible: section.title.length > 0
        text: section.title
        textFormat: Text.PlainText
        font.bold: true
    }

    Frame {
        Layout.fillWidth: true
        padding: 12

        ColumnLayout {
            id: rowsColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10
        }
    }
}
