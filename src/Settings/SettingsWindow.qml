import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// The settings window: one tab per pane, each tab a symbol and a title. Esc closes the window,
// Ctrl+Tab and Ctrl+Shift+Tab move between the tabs, and Return presses the focused button or
// else the pane's default one.
ApplicationWindow {
    id: settingsWindow

    required property SettingsViewModel view

    title: "Settings"
    width: 520
    height: 580

    Component.onCompleted: settingsWindow.view.appeared()

    header: TabBar {
        id: tabs
        currentIndex: settingsWindow.view.paneIndex
        onCurrentIndexChanged: settingsWindow.view.paneIndex = currentIndex

        Repeater {
            model: settingsWindow.view.paneTabs
            TabButton {
                required property var modelData
                text: modelData.title
                icon.source: modelData.icon
                icon.width: 16
                icon.height: 16
                icon.color: palette.buttonText
                display: AbstractButton.TextBesideIcon
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        onActivated: settingsWindow.view.paneIndex = (settingsWindow.view.paneIndex + 1) % tabs.count
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+PgUp"]
        onActivated: settingsWindow.view.paneIndex = (settingsWindow.view.paneIndex + tabs.count - 1) % tabs.count
    }

    FocusScope {
        id: content
        anchors.fill: parent
        focus: true

        // Keys no control took end here.
        Keys.onEscapePressed: settingsWindow.close()
        Keys.onReturnPressed: content.activateDefault()
        Keys.onEnterPressed: content.activateDefault()

        function activateDefault() {
            const focused = settingsWindow.activeFocusItem
            if (focused instanceof AbstractButton) {
                if (focused.enabled)
                    focused.clicked()
                return
            }
            const pane = stack.children[stack.currentIndex]
            if (pane && pane.defaultButton && pane.defaultButton.enabled)
                pane.defaultButton.clicked()
        }

        StackLayout {
            id: stack
            anchors.fill: parent
            currentIndex: settingsWindow.view.paneIndex

            ClaudeSettingsPane {
                model: settingsWindow.view.claudePane
            }
            GeneralSettingsPane {
                model: settingsWindow.view.generalPane
            }
            VoiceSettingsPane {
                model: settingsWindow.view.voicePane
            }
            AppsSettingsPane {
                model: settingsWindow.view.appsPane
            }
            UpdatesSettingsPane {
                model: settingsWindow.view.updatesPane
            }
        }
    }
}
