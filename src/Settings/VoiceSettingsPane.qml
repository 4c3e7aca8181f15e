import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Voice: the language voice input listens for. The rules are VoiceSettingsPaneModel's.
SettingsForm {
    id: pane

    required property VoiceSettingsPaneModel model

    // the rows are the languages offered when the pane is shown
    onVisibleChanged: if (visible) pane.model.reload()
    Component.onCompleted: pane.model.reload()

    SettingsSection {
        title: pane.model.header

        FormRow {
            label: pane.model.pickerTitle

            ComboBox {
                id: languagePicker
                objectName: "speechLanguagePicker"
                Layout.preferredWidth: 240
                model: pane.model.optionTitles
                currentIndex: pane.model.selectedIndex
                onActivated: (index) => { pane.model.selectedIndex = index }
                Accessible.name: pane.model.pickerTitle

                KeyboardFrame {
                    shown: languagePicker.visualFocus
                }
            }
        }
        SettingsCaption {
            text: pane.model.help
        }
    }
}
