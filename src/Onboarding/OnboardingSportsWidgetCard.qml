import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The game look-alike card under a sample answer: league and status, the two teams with their
// badges and scores, the quarters, and the game's date and place.
Item {
    id: card

    property string homeTeam
    property string awayTeam
    property string homeScore
    property string awayScore
    property url homeBadge
    property url awayBadge
    property string status
    property string league
    property var periodLines: []
    property string meta

    implicitHeight: column.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: IslandStyle.rowFill
    }

    component TeamColumn: Column {
        id: team
        property string name
        property string score
        property url badge
        spacing: 6

        DemoTile {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: 8
            fill: false
            source: team.badge
        }
        Text {
            width: team.width
            height: Math.max(34, implicitHeight)
            text: team.name
            textFormat: Text.PlainText
            font: IslandStyle.rowTitle
            color: IslandStyle.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: team.width
            text: team.score
            textFormat: Text.PlainText
            color: IslandStyle.primary
            font.pixelSize: 26
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Column {
        id: column
        x: 12
        y: 10
        width: card.width - 24
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(leagueText.implicitHeight, statusText.implicitHeight)
            Text {
                id: leagueText
                width: parent.width - statusText.implicitWidth - 8
                text: card.league
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: statusText
                anchors.right: parent.right
                text: card.status
                textFormat: Text.PlainText
                color: IslandStyle.secondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
                maximumLineCount: 1
            }
        }

        Row {
            width: parent.width
            spacing: 8
            TeamColumn {
                width: (parent.width - dash.width - 16) / 2
                name: card.homeTeam
                score: card.homeScore
                badge: card.homeBadge
            }
            Text {
                id: dash
                topPadding: 46
                text: "–"
                color: IslandStyle.tertiary
                font.pixelSize: 15
                font.weight: Font.Medium
            }
            TeamColumn {
                width: (parent.width - dash.width - 16) / 2
                name: card.awayTeam
                score: card.awayScore
                badge: card.awayBadge
            }
        }

        Text {
            width: parent.width
            visible: card.periodLines.length > 0
            text: card.periodLines.join("  ·  ")
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            text: card.meta
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.tertiary
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
