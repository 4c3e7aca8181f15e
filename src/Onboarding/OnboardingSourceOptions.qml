import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The list of guides under a sample answer: one row per guide with its favicon, title, host and
// an arrow.
Column {
    id: list

    // each {title, host, favicon}
    property var options: []

    spacing: 6

    Repeater {
        model: list.options

        Item {
            id: option
            required property var modelData
            width: parent ? parent.width : 0
            height: 38

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: IslandStyle.rowFill
            }
            DemoTile {
                id: favicon
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 5
                fill: false
                source: option.modelData.favicon
            }
            Column {
                anchors.left: favicon.right
                anchors.leftMargin: 8
                anchors.right: arrow.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    width: parent.width
                    text: option.modelData.title
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: Qt.rgba(1, 1, 1, 0.9)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: option.modelData.host
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: Qt.rgba(1, 1, 1, 0.4)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            IslandIcon {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                name: "arrow.up.right"
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
    }
}
