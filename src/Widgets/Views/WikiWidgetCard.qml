import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The encyclopedia card: the article's thumbnail when it has one, its title and the opening of
// its summary. A tap opens the article.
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

        WidgetCachedImage {
            Layout.alignment: Qt.AlignTop
            visible: root.d.hasImage
            url: root.d.imageURL
            size: 52
            fill: true
            cornerRadius: 8
            placeholderSystemName: "photo"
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
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: root.d.extract
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        CardChevron {
            Layout.alignment: Qt.AlignTop
        }
    }
}
