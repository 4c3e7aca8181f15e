import QtQuick
import Brimlet.Chrome

// One task of the mock tasks island: an empty circle, the title, the due text when there is one
// and the project's badge. `presence` slides it in from the top: while it is below 1 the row
// takes only that share of its room (and of the gap above the next one), fading with it.
Item {
    id: row

    property string title
    property string project
    property string due
    property real presence: 1

    readonly property real rowHeight: Math.max(titleText.implicitHeight, 16) + 20
    readonly property real gap: 6

    height: (rowHeight + gap) * Math.max(0, presence)
    visible: presence > 0
    clip: true

    Item {
        width: row.width
        height: row.rowHeight
        y: -(1 - row.presence) * row.rowHeight
        opacity: row.presence

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: IslandStyle.rowFill
        }
        Rectangle {
            id: circle
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0.35)
        }
        Text {
            id: titleText
            anchors.left: circle.right
            anchors.leftMargin: 10
            anchors.right: dueText.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            font: IslandStyle.rowTitle
            color: Qt.rgba(1, 1, 1, 0.92)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: dueText
            anchors.right: badge.left
            anchors.rightMargin: row.due.length > 0 ? 10 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: row.due
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.secondary
        }
        Rectangle {
            id: badge
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 14
            height: badgeText.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.project
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.55)
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }
}
