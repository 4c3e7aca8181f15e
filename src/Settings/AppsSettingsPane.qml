import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Apps: whether Claude Desktop can reach Brimlet, the button that installs our extension in it,
// the notifications section, and an example prompt to copy. The rules are
// ClaudeBridgeSettingsSectionModel's.
SettingsForm {
    id: pane

    required property ClaudeBridgeSettingsSectionModel model

    defaultButton: connectButton

    // the discovery file and the notification service are watched while the tab is shown
    Binding {
        target: pane.model
        property: "onScreen"
        value: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    }

    SettingsSection {
        title: pane.model.header

        SymbolLabel {
            objectName: "bridgeStatus"
            symbol: pane.model.statusSymbol
            text: pane.model.statusTitle
        }
        SettingsCaption {
            text: pane.model.explanation
        }
        FormButton {
            id: connectButton
            objectName: "connectButton"
            text: pane.model.connectButton
            highlighted: true
            enabled: pane.model.canConnect
            onClicked: pane.model.connectClaudeDesktop()
        }
        ErrorLabel {
            objectName: "installFailed"
            visible: pane.model.installFailed
            text: pane.model.installFailedText
        }
    }

    NotificationsSettingsSection {
        model: pane.model.notifications
    }

    SettingsSection {
        title: pane.model.exampleHeader

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            TextEdit {
                objectName: "examplePrompt"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: pane.model.examplePrompt
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                activeFocusOnTab: false
                color: palette.text
                selectionColor: palette.highlight
                selectedTextColor: palette.highlightedText
                font: copyButton.font
            }
            ToolButton {
                id: copyButton
                objectName: "copyExampleButton"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                flat: true
                icon.source: "qrc:/icons/" + pane.model.copySymbol + ".svg"
                icon.width: 18
                icon.height: 18
                icon.color: palette.buttonText
                opacity: 0.8
                onClicked: pane.model.copyExample()
                Accessible.name: pane.model.copyTooltip
                ToolTip.visible: hovered
                ToolTip.delay: 400
                ToolTip.text: pane.model.copyTooltip

                KeyboardFrame {
                    shown: copyButton.visualFocus
                }
            }
        }
    }
}
