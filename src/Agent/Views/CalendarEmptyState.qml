import QtQuick
import Brimlet.Chrome
import Brimlet.Agent.Views

// "Nothing scheduled" with the way to the tasks.
Item {
    id: empty

    property CalendarIslandModel model

    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 8

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.model.texts.emptyTitle
            textFormat: Text.PlainText
            font: IslandStyle.rowTitle
            color: IslandStyle.secondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: empty.model.texts.emptyDetail
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.secondary
            opacity: 0.85
        }
        IslandButton {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: openLabel.implicitWidth + 12
            implicitHeight: openLabel.implicitHeight + 6
            hoverRadius: 6
            onClicked: empty.model.openTasks()
            Text {
                id: openLabel
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 1
                text: empty.model.texts.openTasks
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: Qt.rgba(1, 1, 1, 0.85)
            }
        }
    }
}
