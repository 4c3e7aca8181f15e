import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The sports card: the league and the match status, the two teams with badges, names and
// scores, the period scores and a footer with date, venue and season. A tap opens the source.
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

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                visible: root.d.hasLeague
                text: root.d.league
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                Layout.fillWidth: !root.d.hasLeague
            }
            Text {
                text: root.d.status
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: root.d.statusLive ? IslandStyle.orange : IslandStyle.secondary
                maximumLineCount: 1
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            SportsTeamColumn {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                name: root.d.homeTeam
                score: root.d.homeScore
                badgeURL: root.d.homeBadgeURL
            }
            Text {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 46
                text: root.d.separator
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Medium
                color: IslandStyle.tertiary
            }
            SportsTeamColumn {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                name: root.d.awayTeam
                score: root.d.awayScore
                badgeURL: root.d.awayBadgeURL
            }
        }

        Text {
            Layout.fillWidth: true
            visible: root.d.hasPeriods
            text: root.d.periods
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            Layout.fillWidth: true
            visible: root.d.hasFooter
            text: root.d.footer
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.tertiary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
