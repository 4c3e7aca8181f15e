import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The image card: the picture across the card, its title and credit under it, a button that
// saves the full-size file to Downloads (when there is one) and a chevron to the source page.
// Only the picture and the two buttons react.
CardFrame {
    id: root

    property var card: ({})
    signal open()

    horizontalInset: 10
    verticalInset: 10

    ImageCardController {
        id: controller
        card: root.card
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        WidgetCachedImage {
            Layout.fillWidth: true
            url: controller.imageURL
            size: 36
            boxHeight: controller.imageHeight
            fill: true
            cornerRadius: 8
            placeholderSystemName: "photo"
            fillWidth: true

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.open()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: controller.displayTitle
                    textFormat: Text.PlainText
                    font: IslandStyle.rowTitle
                    color: IslandStyle.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    text: controller.creditLine
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.tertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    Layout.fillWidth: true
                    visible: controller.hasNote
                    text: controller.downloadNote
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            IslandButton {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                visible: controller.showsSave
                enabled: !controller.downloading
                tooltip: "Save to Downloads"
                hoverRadius: 11
                onClicked: controller.download()

                IslandBusySpinner {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    visible: controller.downloading
                }
                IslandIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: !controller.downloading
                    name: "arrow.down.circle"
                    color: IslandStyle.secondary
                }
            }

            IslandButton {
                Layout.preferredWidth: 14
                Layout.preferredHeight: 18
                tooltip: "Open source"
                hoverRadius: 0
                onClicked: root.open()

                CardChevron {
                    anchors.centerIn: parent
                }
            }
        }
    }
}
