import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The time card: the city and its zone at the left, the local time and the UTC offset at the
// right, as the card was made (it does not tick). A tap opens the source.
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

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.d.city
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: root.d.timeZoneID
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ColumnLayout {
            spacing: 2
            Text {
                Layout.alignment: Qt.AlignRight
                text: root.d.localTime
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: IslandStyle.primary
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: root.d.offsetLabel
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
        }
    }
}
