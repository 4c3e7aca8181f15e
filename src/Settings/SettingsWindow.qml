import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// The settings window: one tab per pane; the controller keeps which pane is shown.
Window {
    id: window

    required property SettingsWindowController controller

    title: "Settings"
    width: 520
    height: 580
    minimumWidth: 460
    minimumHeight: 420
    color: palette.window

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            Layout.fillWidth: true
            currentIndex: window.controller.paneIndex
            onCurrentIndexChanged: window.controller.paneIndex = currentIndex

            Repeater {
                model: window.controller.paneTitles
                TabButton {
                    required property string modelData
                    text: modelData
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            currentIndex: window.controller.paneIndex

            ClaudeSettingsPane {
                model: window.controller.claudePane
            }
            GeneralSettingsPane {
                controller: window.controller
            }
            VoiceSettingsPane {
                model: window.controller.voicePane
            }
            PlannedSettingsPane {
                heading: "Apps"
                summary: "Manage installed mini-apps and the bridge to the desktop assistant."
            }
            UpdatesSettingsPane {
                controller: window.controller
            }
        }
    }
}
