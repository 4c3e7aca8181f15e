import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// General: the personal agent, the hot key that opens the island, the first-run window, the
// legal pages and the answer history. The rules are GeneralSettingsPaneModel's.
SettingsForm {
    id: pane

    required property GeneralSettingsPaneModel model

    AgentSettingsSection {
        model: pane.model.agentSection
    }

    SettingsSection {
        title: pane.model.hotkeyHeader

        FormRow {
            label: pane.model.hotkeyTitle

            HotkeyRecorderField {
                recorder: pane.model.hotkeyRecorder
                buttonText: pane.model.hotkeyButtonText
                resetText: pane.model.hotkeyResetText
                accessibleName: pane.model.hotkeyTitle
            }
        }
        SettingsCaption {
            visible: text.length > 0
            text: pane.model.hotkeyHint
        }
        ErrorLabel {
            objectName: "hotkeyError"
            visible: text.length > 0
            text: pane.model.hotkeyRecorder.errorText
        }
    }

    SettingsSection {
        title: pane.model.onboardingHeader

        FormButton {
            objectName: "replayOnboardingButton"
            text: pane.model.onboardingButton
            onClicked: pane.model.replayOnboarding()
        }
        SettingsCaption {
            text: pane.model.onboardingCaption
        }
    }

    SettingsSection {
        title: pane.model.legalHeader

        RowLayout {
            spacing: 10
            FormButton {
                text: pane.model.privacyButton
                onClicked: pane.model.openPrivacyPolicy()
            }
            FormButton {
                text: pane.model.termsButton
                onClicked: pane.model.openTermsOfUse()
            }
        }
        SettingsCaption {
            text: pane.model.legalCaption
        }
    }

    SettingsSection {
        title: pane.model.historyHeader

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            DestructiveButton {
                objectName: "clearHistoryButton"
                text: pane.model.clearHistoryButton
                onClicked: pane.model.requestClearHistory()
            }
            SettingsCaption {
                objectName: "historyCleared"
                visible: pane.model.historyCleared
                text: pane.model.historyStatus
            }
        }
        ErrorLabel {
            objectName: "historyError"
            visible: pane.model.historyClearFailed
            text: pane.model.historyStatus
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "clearHistoryDialog"
        parent: Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 3) : 0
        width: 380
        modal: true
        padding: 18
        topPadding: 4
        title: pane.model.confirmTitle
        closePolicy: Popup.CloseOnEscape
        focus: true
        onClosed: if (pane.model.confirmClearHistory) pane.model.cancelClearHistory()
        // Cancel has the keyboard, shown as for Tab, so Return or Space never clears unasked.
        onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)

        Overlay.modal: Rectangle {
            color: "#55000000"
        }

        Connections {
            target: pane.model
            function onConfirmClearHistoryChanged() {
                if (pane.model.confirmClearHistory)
                    confirmDialog.open()
                else
                    confirmDialog.close()
            }
        }

        header: Label {
            text: confirmDialog.title
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.WordWrap
            padding: 18
            bottomPadding: 6
        }

        Label {
            width: confirmDialog.availableWidth
            text: pane.model.confirmMessage
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
        }

        footer: Pane {
            padding: 18
            topPadding: 6
            background: null

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8

                // Return presses the button that has the keyboard; Cancel has it at first.
                Keys.onReturnPressed: (event) => { event.accepted = confirmDialog.pressFocused() }
                Keys.onEnterPressed: (event) => { event.accepted = confirmDialog.pressFocused() }

                Item {
                    Layout.fillWidth: true
                }
                FormButton {
                    id: cancelButton
                    objectName: "cancelClearButton"
                    text: pane.model.cancelAction
                    focus: true
                    onClicked: pane.model.cancelClearHistory()
                }
                DestructiveButton {
                    id: confirmButton
                    objectName: "confirmClearButton"
                    text: pane.model.confirmAction
                    onClicked: pane.model.clearHistory()
                }
            }
        }

        function pressFocused() {
            if (cancelButton.activeFocus)
                cancelButton.clicked()
            else if (confirmButton.activeFocus)
                confirmButton.clicked()
            else
                return false
            return true
        }
    }
}
