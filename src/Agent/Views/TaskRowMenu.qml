import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Agent.Views

// A task row's menu: arm or disarm its reminder, move it to another project (its own one
// disabled), delete it.
Menu {
    id: menu

    // the row the menu opened from, for its texts and model
    required property TaskRow row
    // the task the row showed then, which the menu arms, moves or deletes
    required property string taskId
    required property string projectId
    required property bool armed
    // the row's place when the menu opened, and its control (in the row's Tab order) that had
    // the keyboard then; -1: the keyboard was elsewhere
    property int rowIndex: -1
    property int keyboardStop: -1

    // Asks once for the keyboard to come back, through the list's state (the screen answers
    // after the menu has closed). An item asks before its change, which may take the row away
    // and its menu with it.
    function returnKeyboard() {
        if (keyboardStop < 0)
            return
        const stop = keyboardStop
        keyboardStop = -1
        row.listState.returnKeyboard(taskId, rowIndex, stop)
    }

    onClosed: returnKeyboard()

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
        text: menu.armed ? row.texts.disarmReminder : row.texts.armReminder
        onTriggered: {
            menu.returnKeyboard()
            row.model.toggleReminder(menu.taskId)
        }
    }
    IslandMenuSeparator {}
    Instantiator {
        model: row.model ? row.model.projects : []
        delegate: Action {
            required property var modelData
            text: modelData.name
            enabled: modelData.id !== menu.projectId
            onTriggered: {
                menu.returnKeyboard()
                row.model.moveTask(menu.taskId, modelData.id)
            }
        }
        onObjectAdded: (index, object) => menu.insertAction(2 + index, object)
        onObjectRemoved: (index, object) => menu.removeAction(object)
    }
    IslandMenuSeparator {}
    Action {
        text: row.texts.delete || ""
        onTriggered: {
            menu.returnKeyboard()
            row.listState.deleteAnimated(menu.taskId)
        }
    }
}
