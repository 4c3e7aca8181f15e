import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Agent.Views

// A task row's menu: arm or disarm its reminder, move it to another project (its own one
// disabled), delete it.
Menu {
    id: menu

    // the row whose task the menu arms, moves or deletes
    required property TaskRow row

    padding: 4
    background: Rectangle {
        implicitWidth: 180
        color: "#2c2c30"
        radius: 8
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    delegate: MenuItem {
        id: item
        implicitHeight: 26
        contentItem: Text {
            leftPadding: 8
            text: item.text
            textFormat: Text.PlainText
            font: IslandStyle.rowPreview
            color: item.text === row.texts.delete ? IslandStyle.red
                   : item.enabled ? IslandStyle.primary : IslandStyle.tertiary
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        }
    }

    Action {
        text: row.armed ? row.texts.disarmReminder : row.texts.armReminder
        onTriggered: row.model.toggleReminder(row.taskId)
    }
    MenuSeparator {}
    Instantiator {
        model: row.model ? row.model.projects : []
        delegate: Action {
            required property var modelData
            text: modelData.name
            enabled: modelData.id !== row.projectId
            onTriggered: row.model.moveTask(row.taskId, modelData.id)
        }
        onObjectAdded: (index, object) => menu.insertAction(2 + index, object)
        onObjectRemoved: (index, object) => menu.removeAction(object)
    }
    MenuSeparator {}
    Action {
        text: row.texts.delete || ""
        onTriggered: row.listState.deleteAnimated(row.taskId)
    }
}
