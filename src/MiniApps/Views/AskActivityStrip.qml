import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.MiniApps.Views

// The ask home's live activities: a session row (what runs, its countdown or detail) opens its
// app; a media row shows the artwork, station and track with previous, play/pause and next.
Column {
    id: strip

    property ActivityStripModel model
    signal open(string appId)
    // `action`: "previous", "togglePlay" or "next"
    signal mediaAction(string appId, string activityId, string action)

    visible: model && model.count > 0
    spacing: 6

    Repeater {
        model: strip.model
        delegate: Rectangle {
            id: row
            required property string appId
            required property string activityId
            required property string title
            required property string detail
            required property string subtitle
            required property string icon
            required property string artworkUrl
            required property bool media
            required property bool playing

            width: strip.width
            height: 52
            radius: 12
            color: IslandStyle.appsRowFill

            // a session: the whole row opens the app
            IslandButton {
                anchors.fill: parent
                visible: !row.media
                hoverRadius: 12
                onClicked: strip.open(row.appId)

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10
                    MiniAppIconTile {
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        radius: 9
                        icon: row.icon
                        iconSize: 13
                        iconColor: IslandStyle.secondary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            Layout.fillWidth: true
                            text: row.title
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: IslandStyle.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.detail
                            textFormat: Text.PlainText
                            font: IslandStyle.countdown
                            color: IslandStyle.primary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    IslandIcon {
                        Layout.preferredWidth: 11
                        Layout.preferredHeight: 11
                        name: "chevron.right"
                        color: IslandStyle.tertiary
                    }
                }
            }

            // a player: the artwork and words open the app, the glyphs drive the player
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: row.media
                spacing: 12

                IslandButton {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    hoverRadius: 0
                    onClicked: strip.open(row.appId)
                    Accessible.name: "Open " + row.title

                    RowLayout {
                        anchors.fill: parent
                        spacing: 10
                        Loader {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            active: row.media
                            sourceComponent: row.artworkUrl.length > 0 ? artwork : symbol
                            Component {
                                id: artwork
                                RemoteCoverImage {
                                    appId: row.appId
                                    url: row.artworkUrl
                                    fallbackIcon: row.icon
                                    size: 40
                                }
                            }
                            Component {
                                id: symbol
                                MiniAppIconTile {
                                    radius: 9
                                    icon: row.icon
                                    iconSize: 16
                                    iconColor: IslandStyle.secondary
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: row.title
                                textFormat: Text.PlainText
                                font: IslandStyle.mediaTitle
                                color: IslandStyle.secondary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.subtitle
                                textFormat: Text.PlainText
                                font: IslandStyle.mediaSubtitle
                                color: IslandStyle.primary
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }

                Row {
                    spacing: 18
                    IslandIconButton {
                        icon: "backward.fill"
                        iconSize: 15
                        color: Qt.rgba(1, 1, 1, 0.92)
                        tooltip: "Previous"
                        onClicked: strip.mediaAction(row.appId, row.activityId, "previous")
                    }
                    IslandIconButton {
                        icon: row.playing ? "pause.fill" : "play.fill"
                        iconSize: row.playing ? 15 : 17
                        color: IslandStyle.primary
                        tooltip: row.playing ? "Pause" : "Play"
                        onClicked: strip.mediaAction(row.appId, row.activityId, "togglePlay")
                    }
                    IslandIconButton {
                        icon: "forward.fill"
                        iconSize: 15
                        color: Qt.rgba(1, 1, 1, 0.92)
                        tooltip: "Next"
                        onClicked: strip.mediaAction(row.appId, row.activityId, "next")
                    }
                }
            }
        }
    }
}
