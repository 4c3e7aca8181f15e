import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The media card: a small poster, the title, the kind with the year, a subtitle and a score. A
// tap opens the source.
CardFrame {
    id: root

    property var card: ({})
    signal open()

    readonly property var d: presenter.display

    tappable: true
    onTapped: root.open()

    WidgetCardPresenter {
        id: presenter
        card: root.card
    }

    RowLayout {
        width: parent.width
        spacing: 12

        WidgetCachedImage {
            Layout.alignment: Qt.AlignTop
            url: root.d.posterURL
            size: 36
            boxWidth: 52
            boxHeight: 78
            fill: true
            cornerRadius: 6
            placeholderSystemName: root.d.placeholder
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: root.d.title
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                spacing: 6
                Text {
                    text: root.d.kindLabel
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Text {
                    visible: root.d.hasYear
                    text: root.d.year
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.tertiary
                }
            }
            Text {
                Layout.fillWidth: true
                visible: root.d.hasSubtitle
                text: root.d.subtitle
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                visible: root.d.hasScore
                text: root.d.score
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        CardChevron {
            Layout.alignment: Qt.AlignTop
        }
    }
}
