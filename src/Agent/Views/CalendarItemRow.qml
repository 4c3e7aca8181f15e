import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// One item of the day list: title, time, kind, the overdue tag and the bell; a click opens the
// task in the tasks screen.
IslandButton {
    id: row

    property string taskId
    property string title
    property string timeText
    property string kindText
    property bool isOverdue: false
    property bool isArmed: false
    property CalendarIslandModel model

    implicitHeight: content.implicitHeight + 16
    hoverRadius: 10
    onClicked: model.focusTask(taskId)

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: IslandStyle.rowFill
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                spacing: 6
                Text {
                    text: row.timeText
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Text {
                    text: row.kindText
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Text {
                    visible: row.isOverdue
                    text: row.model ? row.model.texts.overdue : ""
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.orange
                }
                IslandIcon {
                    visible: row.isArmed
                    Layout.preferredWidth: 9
                    Layout.preferredHeight: 9
                    name: "bell.fill"
                    color: IslandStyle.secondary
                }
            }
        }
        IslandIcon {
            Layout.preferredWidth: 11
            Layout.preferredHeight: 11
            name: "chevron.right"
            color: Qt.rgba(IslandStyle.secondary.r, IslandStyle.secondary.g,
                           IslandStyle.secondary.b, IslandStyle.secondary.a * 0.6)
        }
    }
}
