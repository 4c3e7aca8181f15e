import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// One task of the tasks screen: the drag handle (open rows of one project), the done button, the
// title with its project, due date and reminder, and the menu to arm, move or delete it (the menu
// key or Shift+F10 opens it from the keyboard too).
Rectangle {
    id: row

    // the row's task, as the tasks screen's rows model gives it
    property string taskId
    property string projectId
    property string title
    property bool done: false
    property string dueText
    property bool armed: false
    property string projectName
    property bool showsMeta: false
    property bool showHandle: false
    property TasksIslandModel model
    property TasksListState listState
    readonly property var texts: model ? model.texts : ({})
    readonly property font doneTitleFont: Qt.font({
        family: IslandStyle.rowTitle.family, pointSize: IslandStyle.rowTitle.pointSize,
        weight: IslandStyle.rowTitle.weight, strikeout: true })

    // the row's place in the list (the screen's keyboard comes back to it after its menu)
    property int index: -1

    // Opens the row's menu below the row, or above it when there is more room there, its right
    // edge on the ellipsis', and never over the row it acts on: the window shows and takes
    // clicks only inside the island's outline, and a menu taller than the room left scrolls.
    // The menu is made when it is asked for, from a file of its own: a list of a thousand rows
    // makes none, and the screen opens without loading the menu's types. It acts on the task
    // the row shows now, even if the row shows another one before the menu closes. Opened
    // while the keyboard was in the row, it has the keyboard come back when it closes.
    function openMenu() {
        const menu = Qt.createComponent("TaskRowMenu.qml").createObject(row, {
            row: row, taskId: row.taskId, projectId: row.projectId, armed: row.armed,
            rowIndex: row.index,
            keyboardStop: doneButton.activeFocus ? 0 : menuButton.activeFocus ? 1 : -1 })
        menu.closed.connect(menu.destroy)
        menu.contentItem.forceLayout()
        const placed = IslandPopups.menuRect(row, menu.implicitWidth, menu.implicitHeight)
        menu.width = placed.width
        menu.height = placed.height
        menu.x = menuButton.mapToItem(row, menuButton.width, 0).x - placed.width
        menu.y = placed.y
        menu.open()
    }

    implicitHeight: content.implicitHeight + 16
    radius: 10
    color: IslandStyle.rowFill
    opacity: done ? 0.72 : 1

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        IslandIcon {
            visible: row.showHandle
            Layout.preferredWidth: 16
            Layout.preferredHeight: 28
            name: "line.3.horizontal"
            color: Qt.rgba(IslandStyle.secondary.r, IslandStyle.secondary.g,
                           IslandStyle.secondary.b, IslandStyle.secondary.a * 0.7)
        }

        IslandIconButton {
            id: doneButton
            icon: row.done ? "checkmark.circle.fill" : "circle"
            iconSize: 16
            color: row.done ? IslandStyle.secondary : Qt.rgba(1, 1, 1, 0.85)
            tooltip: row.done ? row.texts.markOpen : row.texts.markDone
            onClicked: row.model.toggleDone(row.taskId)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: row.done ? row.doneTitleFont : IslandStyle.rowTitle
                color: row.done ? IslandStyle.secondary : IslandStyle.primary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                visible: row.showsMeta
                spacing: 6
                Text {
                    visible: text.length > 0
                    text: row.projectName
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Text {
                    visible: text.length > 0
                    text: row.dueText
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Row {
                    visible: row.armed
                    spacing: 3
                    IslandIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        name: "bell.fill"
                        color: IslandStyle.secondary
                    }
                    Text {
                        text: row.texts.armed || ""
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: IslandStyle.secondary
                    }
                }
            }
        }

        IslandIconButton {
            id: menuButton
            icon: "ellipsis"
            iconSize: 14
            color: IslandStyle.secondary
            onClicked: row.openMenu()
        }
    }
}
