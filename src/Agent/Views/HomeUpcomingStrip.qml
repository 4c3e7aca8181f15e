import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// The ask home's list of what is due today: "Today" (opens the tasks), then one row per task with
// its time label; a row opens its task. Nothing at all while there is nothing due.
Column {
    id: strip

    required property HomeUpcomingModel model
    signal select(string taskId)
    signal openTasks()

    visible: model.count > 0
    spacing: 6
    // Up and Down from row to row, the header's included
    Keys.onPressed: event => event.accepted
                    = RowArrowKeys.moveInColumn(strip, event.key, event.modifiers)

    // the labels follow the clock: "14:30" turns "Late", "Tmrw" turns a time after midnight
    Component.onCompleted: model.refresh()
    Timer {
        interval: 60000
        repeat: true
        running: true
        onTriggered: strip.model.refresh()
    }

    IslandButton {
        width: parent.width
        implicitHeight: header.implicitHeight + 4
        hoverRadius: 6
        // "Today" lines up with the rows' edge; its frame goes round it, not through it
        frameOutset: 5
        tooltip: strip.model.openTasksToolTip
        onClicked: strip.openTasks()

        RowLayout {
            id: header
            anchors.fill: parent
            spacing: 6
            Text {
                text: strip.model.headerText
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            Item { Layout.fillWidth: true }
            IslandIcon {
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                name: "chevron.right"
                color: IslandStyle.secondary
                opacity: 0.7
            }
        }
    }

    Repeater {
        model: strip.model.rows
        delegate: IslandButton {
            id: row
            required property var modelData
            width: strip.width
            implicitHeight: rowContent.implicitHeight + 16
            hoverRadius: 10
            tooltip: modelData.title
            tooltipOnKeyboard: title.truncated
            onClicked: strip.select(modelData.taskId)

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: IslandStyle.rowFill
            }
            RowLayout {
                id: rowContent
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 10

                Text {
                    Layout.preferredWidth: strip.model.timeColumnWidth
                    text: row.modelData.timeLabel
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: row.modelData.isOverdue ? IslandStyle.orange : IslandStyle.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: title
                    Layout.fillWidth: true
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: Qt.rgba(1, 1, 1, 0.9)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                IslandIcon {
                    visible: row.modelData.isArmed
                    Layout.preferredWidth: 9
                    Layout.preferredHeight: 9
                    name: "bell.fill"
                    color: IslandStyle.secondary
                    opacity: 0.7
                }
            }
        }
    }
}
