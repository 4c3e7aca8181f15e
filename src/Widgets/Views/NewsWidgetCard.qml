import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The news card: a newspaper symbol, the headline, the summary and a line with the outlet and
// the date. A tap opens the article.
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
        spacing: 10

        Item {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 28
            Layout.preferredHeight: 22
            IslandIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: "newspaper.fill"
                color: IslandStyle.secondary
            }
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
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: root.d.hasSummary
                text: root.d.summary
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            // the outlet (at most 70 % of the line) and the date after it; placed by hand, as a
            // layout inside the column takes the line's width too late for the outlet's limit
            // when the card is made with its payload
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(source.visible ? source.implicitHeight : 0,
                                         date.visible ? date.implicitHeight : 0)
                visible: root.d.hasSource || root.d.hasDate
                Text {
                    id: source
                    width: Math.min(Math.ceil(implicitWidth), parent.width * 0.7)
                    visible: root.d.hasSource
                    text: root.d.sourceName
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: date
                    x: source.visible ? source.width + 6 : 0
                    width: parent.width - x
                    visible: root.d.hasDate
                    text: root.d.publishedAt
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.tertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        CardChevron {
            Layout.alignment: Qt.AlignTop
        }
    }
}
