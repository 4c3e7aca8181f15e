import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The encyclopedia look-alike card under a sample answer: portrait, title, a three-line extract
// and a chevron on the row fill.
Item {
    id: card

    property string title
    property string extract
    property url portraitAsset

    implicitHeight: row.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: IslandStyle.rowFill
    }

    Row {
        id: row
        x: 12
        y: 10
        width: card.width - 24
        spacing: 10

        DemoTile {
            width: 52
            height: 52
            radius: 8
            source: card.portraitAsset
        }
        Column {
            width: row.width - 52 - chevron.width - 2 * row.spacing
            spacing: 4
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                text: card.extract
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
        Item {
            id: chevron
            width: 10
            height: 18
            IslandIcon {
                y: 4
                width: 10
                height: 10
                name: "chevron.right"
                color: IslandStyle.tertiary
            }
        }
    }
}
