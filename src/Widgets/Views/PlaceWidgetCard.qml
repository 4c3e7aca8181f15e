import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The place card: a red pin, the name, the address when there is one and the coordinates. A
// tap opens the place's map.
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

        IslandIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            name: "mappin.circle.fill"
            color: IslandStyle.red
            opacity: 0.9
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: root.d.name
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: root.d.hasAddress
                text: root.d.address
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                text: root.d.coordinates
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.tertiary
            }
        }

        CardChevron {
            Layout.alignment: Qt.AlignTop
        }
    }
}
