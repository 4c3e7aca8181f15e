import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The sample news reader: a header with a refresh symbol, then the headlines with their source
// and a "Read" link, divided by hairlines.
OnboardingMiniAppCard {
    id: widget

    // each {headline, source, action}
    property var items: []

    Column {
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(titles.height, 28)
            Column {
                id: titles
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: "World News"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    text: "Latest headlines"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
            DemoRoundIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.clockwise"
            }
        }

        Repeater {
            model: widget.items
            Column {
                id: entry
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                spacing: 10

                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
                Column {
                    width: parent.width
                    spacing: 4
                    Text {
                        width: parent.width
                        text: entry.modelData.headline
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.92)
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item {
                        width: parent.width
                        height: source.implicitHeight
                        Text {
                            id: source
                            text: entry.modelData.source
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: IslandStyle.secondary
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.action
                                textFormat: Text.PlainText
                                color: Qt.rgba(0.04, 0.52, 1.0, 1)
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            IslandIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 9
                                height: 9
                                name: "arrow.up.right"
                                color: Qt.rgba(0.04, 0.52, 1.0, 1)
                            }
                        }
                    }
                }
            }
        }
    }
}
