import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// The recorder of a global shortcut: a button that shows the keys and, once clicked, takes the
// next key combination; Esc keeps the old keys, Backspace removes them. The rules are
// HotkeyRecorderModel's.
RowLayout {
    id: field

    required property HotkeyRecorderModel recorder
    required property string buttonText
    required property string resetText
    property string accessibleName

    spacing: 8

    FormButton {
        id: recordButton
        objectName: "hotkeyRecordButton"
        Layout.minimumWidth: 130
        enabled: field.recorder.available
        checkable: false
        down: field.recorder.recording || pressed
        text: field.buttonText
        Accessible.name: field.accessibleName
        onClicked: {
            field.recorder.startRecording()
            forceActiveFocus()
        }
        // While recording every key is the recorder's, Esc and Return included.
        Keys.onShortcutOverride: (event) => { event.accepted = field.recorder.recording }
        Keys.onPressed: (event) => {
            event.accepted = field.recorder.takeKeyEvent(event.key, event.modifiers)
        }
        onActiveFocusChanged: if (!activeFocus) field.recorder.cancelRecording()
    }
    FormButton {
        objectName: "hotkeyResetButton"
        text: field.resetText
        enabled: field.recorder.available
        onClicked: field.recorder.resetToDefault()
    }
}
