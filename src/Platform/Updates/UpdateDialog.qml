import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One of the updater's windows: a headline, its text, the release notes of an offer, and the
// buttons. Closing the window, or Esc, answers as the second button would.
Window {
    id: window

    required property QtObject dialog

    title: dialog.title
    width: dialog.notes.length > 0 ? 480 : 400
    height: dialog.notes.length > 0 ? 360 : 150
    minimumWidth: 320
    minimumHeight: 130
    color: palette.window
    onClosing: dialog.finish(false)

    // A button with the keyboard's frame: a ring apart from it in the selection colour, which
    // shows on the window in every scheme (the style's own mark is a faint outline).
    component FramedButton: Button {
        id: framed
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 4
            color: "transparent"
            border.width: 2
            border.color: framed.palette.highlight
            visible: framed.visualFocus
        }
    }

    // Esc answers as closing the window does
    Shortcut {
        sequence: StandardKey.Cancel
        onActivated: window.dialog.finish(false)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: window.dialog.headline
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: window.dialog.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: window.dialog.notes.length > 0
            TextArea {
                text: window.dialog.notes
                textFormat: TextEdit.PlainText
                readOnly: true
                wrapMode: TextEdit.Wrap
            }
        }
        Item {
            Layout.fillHeight: true
            visible: window.dialog.notes.length === 0
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            FramedButton {
                visible: window.dialog.rejectText.length > 0
                text: window.dialog.rejectText
                onClicked: window.dialog.finish(false)
            }
            FramedButton {
                text: window.dialog.acceptText
                highlighted: true
                focus: true
                onClicked: window.dialog.finish(true)
            }
        }
    }
}
