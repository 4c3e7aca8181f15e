import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Claude: the API key, the model and web search. The rules are ClaudeSettingsPaneModel's.
SettingsForm {
    id: pane

    required property ClaudeSettingsPaneModel model

    defaultButton: saveButton

    // the field shows the stored key each time the pane is shown
    onVisibleChanged: if (visible) pane.model.reload()
    Component.onCompleted: if (visible) pane.model.reload()

    SettingsSection {
        title: pane.model.apiHeader

        FormRow {
            label: pane.model.apiKeyTitle

            TextField {
                id: keyField
                objectName: "apiKeyField"
                Layout.preferredWidth: 270
                echoMode: TextInput.Password
                text: pane.model.apiKey
                onTextEdited: pane.model.apiKey = text
                Accessible.name: pane.model.apiKeyTitle

                KeyboardFrame {
                    shown: keyField.activeFocus
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            FormButton {
                id: saveButton
                objectName: "saveKeyButton"
                text: pane.model.saveKeyButton
                highlighted: true
                onClicked: pane.model.save()
            }
            Label {
                objectName: "savedLabel"
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                text: pane.model.saved ? pane.model.savedText : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: pane.model.saveRefused ? SettingsLook.errorColor : palette.windowText
                opacity: pane.model.saveRefused ? 1 : 0.72
            }
            FormButton {
                text: pane.model.getKeyButton
                onClicked: pane.model.openApiKeysPage()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: pane.model.getKeyTooltip
            }
        }
        SettingsCaption {
            text: pane.model.hint
        }
    }

    SettingsSection {
        title: pane.model.modelHeader

        FormRow {
            label: pane.model.modelTitle

            ComboBox {
                id: modelPicker
                objectName: "modelPicker"
                Layout.preferredWidth: 200
                model: pane.model.modelLabels
                currentIndex: pane.model.modelIndex
                onActivated: (index) => { pane.model.modelIndex = index }
                Accessible.name: pane.model.modelTitle

                KeyboardFrame {
                    shown: modelPicker.visualFocus
                }
            }
        }
        FormRow {
            label: pane.model.webSearchTitle
            labelFor: webSearchSwitch

            Switch {
                id: webSearchSwitch
                objectName: "webSearchSwitch"
                checked: pane.model.webSearch
                onToggled: pane.model.webSearch = checked
                Accessible.name: pane.model.webSearchTitle

                KeyboardFrame {
                    shown: webSearchSwitch.visualFocus
                }
            }
        }
    }
}
