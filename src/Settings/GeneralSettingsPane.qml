import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// General: the personal agent's switch, the hot key that opens the island, and showing the
// welcome window again.
ColumnLayout {
    id: pane

    required property SettingsWindowController controller
    readonly property HotkeyRecorderModel recorder: controller.hotkeyRecorder

    spacing: 12

    Label {
        text: "General"
        font.pixelSize: 20
        font.bold: true
    }

    AgentSettingsSection {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        model: pane.controller.agentSection
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        Label {
            text: "Open the island"
            Layout.fillWidth: true
        }
        Button {
            id: recordButton
            enabled: pane.recorder.available
            text: pane.recorder.recording ? "Press keys…"
                                          : (pane.recorder.shortcutText || "None")
            onClicked: {
                pane.recorder.startRecording()
                forceActiveFocus()
            }
            Keys.onPressed: (event) => { event.accepted = pane.recorder.takeKeyEvent(event.key, event.modifiers) }
            onActiveFocusChanged: if (!activeFocus) pane.recorder.cancelRecording()
        }
        Button {
            text: "Reset"
            enabled: pane.recorder.available
            onClicked: pane.recorder.resetToDefault()
        }
    }
    Label {
        Layout.fillWidth: true
        visible: text.length > 0
        text: pane.recorder.errorText
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: "#c62828"
    }

    Button {
        text: "Show Welcome Again"
        onClicked: pane.controller.replayOnboarding()
    }

    Item { Layout.fillHeight: true }
}
