import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding
import Brimlet.Widgets.Views

// The sample exchange-rate tracker: 1 GBP in SEK with the week's change and its sparkline.
OnboardingMiniAppCard {
    id: widget

    // the rate's history, oldest first
    property var spark: []
    readonly property color positive: Qt.rgba(0.35, 0.78, 0.45, 1)

    Column {
        width: parent.width
        spacing: 12

        Row {
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: amount.implicitWidth + 24
                height: amount.implicitHeight + 16
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.08)
                Text {
                    id: amount
                    anchors.centerIn: parent
                    text: "1"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
            }
            DemoCapsuleLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "GBP"
                horizontalInset: 10
                verticalInset: 8
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            DemoRoundIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.arrow.down"
            }
        }

        Item {
            width: parent.width
            height: rate.implicitHeight
            Text {
                id: rate
                text: "13.47"
                textFormat: Text.PlainText
                color: IslandStyle.primary
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            Text {
                anchors.left: rate.right
                anchors.leftMargin: 6
                anchors.baseline: rate.baseline
                text: "SEK"
                textFormat: Text.PlainText
                color: IslandStyle.secondary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                anchors.right: parent.right
                anchors.baseline: rate.baseline
                text: "+0.8%"
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: widget.positive
            }
        }

        WidgetSparkline {
            width: parent.width
            height: 36
            values: widget.spark
            lineColor: widget.positive
        }

        Item {
            width: parent.width
            height: period.height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "1 GBP = 13.4703 SEK"
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            DemoCapsuleLabel {
                id: period
                anchors.right: parent.right
                text: "7D"
                pixelSize: 11
                horizontalInset: 8
                verticalInset: 4
                textColor: IslandStyle.secondary
                color: Qt.rgba(1, 1, 1, 0.08)
            }
        }
    }
}
