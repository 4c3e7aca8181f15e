import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The sample weekly focus statistics: the week's total and change, a bar per day, and three
// tiles.
OnboardingMiniAppCard {
    id: widget

    // each bar's height as a share of the chart's 72 points
    property var bars: []
    property var days: []
    readonly property color positive: Qt.rgba(0.35, 0.78, 0.45, 1)

    Column {
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(titles.height, totals.height)
            Column {
                id: titles
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: "Focus Stats"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    text: "This week"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
            Column {
                id: totals
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    anchors.right: parent.right
                    text: "14.2h"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.right: parent.right
                    text: "+18% vs last"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: widget.positive
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: widget.bars.map((value, i) => ({ "value": value, "day": i < widget.days.length ? widget.days[i] : "" }))
                Column {
                    id: day
                    required property var modelData
                    anchors.bottom: parent ? parent.bottom : undefined
                    spacing: 4
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 22
                        height: Math.max(day.modelData.value * 72, 10)
                        radius: 4
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.55) }
                            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.18) }
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: day.modelData.day
                        textFormat: Text.PlainText
                        color: IslandStyle.secondary
                        font.pixelSize: 10
                        font.weight: Font.Medium
                    }
                }
            }
        }

        Row {
            id: tiles
            width: parent.width
            spacing: 8
            Repeater {
                model: [["Sessions", "11"], ["Avg", "77m"], ["Streak", "5d"]]
                Rectangle {
                    id: tile
                    required property var modelData
                    width: parent ? (parent.width - 16) / 3 : 0
                    height: tileText.implicitHeight + 16
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.07)
                    Column {
                        id: tileText
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            text: tile.modelData[0]
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: IslandStyle.secondary
                        }
                        Text {
                            text: tile.modelData[1]
                            textFormat: Text.PlainText
                            color: IslandStyle.primary
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
