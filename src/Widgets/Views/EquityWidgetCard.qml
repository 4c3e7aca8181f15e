import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The equity card: the name, price and change over a sparkline of the period's closes, and a round
// chip naming the period; a click on the chip fetches the next period. The header and the
// sparkline open the source. The header and the chip are stops of the keyboard's Tab chain too:
// Space, Return or Enter on them do what a click does.
CardFrame {
    id: root

    property var card: ({})
    signal open()
    signal cardChange(var card)

    readonly property color lineColor: controller.hasChange ? controller.changeColor
                                                            : IslandStyle.secondary

    EquityCardController {
        id: controller
        card: root.card
        onCardChange: (card) => root.cardChange(card)
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item {
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight
                activeFocusOnTab: true
                Keys.onSpacePressed: event => {
                    if (!event.isAutoRepeat)
                        root.open()
                }
                Keys.onReturnPressed: root.open()
                Keys.onEnterPressed: root.open()

                RowLayout {
                    id: header
                    width: parent.width
                    spacing: 6

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: controller.title
                            textFormat: Text.PlainText
                            font: IslandStyle.rowTitle
                            color: IslandStyle.primary
                            wrapMode: Text.Wrap
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: controller.hasSubtitle
                            text: controller.subtitle
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: IslandStyle.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    Item {
                        Layout.preferredWidth: 8
                    }

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        Text {
                            Layout.alignment: Qt.AlignRight
                            text: controller.priceText
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: IslandStyle.primary
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            visible: controller.hasChange
                            text: controller.changeText
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: root.lineColor
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.open()
                }
                CardKeyboardRing {
                    radius: 6
                }
            }

            Item {
                id: chip
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Layout.alignment: Qt.AlignVCenter
                Accessible.role: Accessible.Button
                Accessible.name: controller.chipAccessibleName
                activeFocusOnTab: true
                Keys.onSpacePressed: event => {
                    if (!event.isAutoRepeat && !controller.loading)
                        controller.cyclePeriod()
                }
                Keys.onReturnPressed: if (!controller.loading) controller.cyclePeriod()
                Keys.onEnterPressed: if (!controller.loading) controller.cyclePeriod()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: IslandStyle.primary
                    opacity: 0.92
                }
                Text {
                    anchors.centerIn: parent
                    visible: !controller.loading
                    text: controller.periodLabel
                    textFormat: Text.PlainText
                    font.pixelSize: 9
                    font.bold: true
                    color: "#1c1c1e"
                }
                IslandBusySpinner {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    visible: controller.loading
                    color: "#1c1c1e"
                }
                MouseArea {
                    id: chipArea
                    anchors.fill: parent
                    enabled: !controller.loading
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controller.cyclePeriod()
                }
                IslandToolTip {
                    shown: chipArea.containsMouse || chip.activeFocus
                    text: "Chart period \u2014 click to cycle"
                }
                CardKeyboardRing {
                    radius: height / 2
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 32

            WidgetSparkline {
                anchors.fill: parent
                visible: controller.showsSparkline
                values: controller.sparkline
                lineColor: root.lineColor
                opacity: controller.loading ? 0.45 : 1
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.open()
            }
        }
    }
}
