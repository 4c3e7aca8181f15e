import QtQuick
import QtQuick.Controls
import Brimlet.Settings

// "Personal Agent": the agent's switch and what it means. The rules are
// AgentSettingsSectionModel's.
SettingsSection {
    id: section

    required property AgentSettingsSectionModel model

    title: section.model.header

    FormRow {
        label: section.model.toggleTitle
        labelFor: agentSwitch

        Switch {
            id: agentSwitch
            objectName: "agentSwitch"
            checked: section.model.agentEnabled
            onToggled: section.model.agentEnabled = checked
            Accessible.name: section.model.toggleTitle

            KeyboardFrame {
                shown: agentSwitch.visualFocus
            }
        }
    }
    SettingsCaption {
        objectName: "agentCaption"
        text: section.model.caption
    }
}
