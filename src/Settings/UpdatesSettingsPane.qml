import QtQuick
import QtQuick.Controls
import Brimlet.Settings

// Updates: the running version, a check the user starts, and the updater's automatic settings.
// The rules are UpdaterSettingsSectionModel's.
SettingsForm {
    id: pane

    required property UpdaterSettingsSectionModel model

    defaultButton: checkButton

    SettingsSection {
        title: pane.model.header

        FormRow {
            label: pane.model.versionTitle

            Label {
                objectName: "versionLabel"
                text: pane.model.versionLabel
                textFormat: Text.PlainText
                opacity: 0.72
            }
        }
        FormButton {
            id: checkButton
            objectName: "checkForUpdatesButton"
            text: pane.model.checkButton
            enabled: pane.model.canCheckForUpdates
            onClicked: pane.model.checkForUpdates()
        }
        SettingsCaption {
            visible: text.length > 0
            text: pane.model.feedNote
        }
        FormRow {
            label: pane.model.checksTitle
            labelFor: checksSwitch

            Switch {
                id: checksSwitch
                objectName: "automaticChecksSwitch"
                checked: pane.model.automaticallyChecksForUpdates
                onToggled: pane.model.automaticallyChecksForUpdates = checked
                Accessible.name: pane.model.checksTitle

                KeyboardFrame {
                    shown: checksSwitch.visualFocus
                }
            }
        }
        FormRow {
            label: pane.model.downloadsTitle
            labelFor: downloadsSwitch
            enabled: pane.model.automaticallyChecksForUpdates

            Switch {
                id: downloadsSwitch
                objectName: "automaticDownloadsSwitch"
                checked: pane.model.automaticallyDownloadsUpdates
                onToggled: pane.model.automaticallyDownloadsUpdates = checked
                Accessible.name: pane.model.downloadsTitle

                KeyboardFrame {
                    shown: downloadsSwitch.visualFocus
                }
            }
        }
        SettingsCaption {
            text: pane.model.caption
        }
    }
}
