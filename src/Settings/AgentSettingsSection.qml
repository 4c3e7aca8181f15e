import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// "Personal Agent": the agent's switch and what it means. The rules are
// AgentSettingsSectionModel's.
ColumnLayout {
    id: section

    required property AgentSettingsSectionModel model

    spacing: 6

    Label {
        text: section.model.header
        font.bold: true
    }
    Switch {
        objectName: "agentSwitch"
        text: section.model.toggleTitle
        checked: section.model.agentEnabled
        onToggled: section.model.agentEnabled = checked
    }
    Label {
        objectName: "agentCaption"
        Layout.fillWidth: true
        text: section.model.caption
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.7
    }
}
