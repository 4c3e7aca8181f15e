import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.MiniApps.Views

// A media activity's artwork, from its app's files or the web, square with rounded corners: a
// spinner plate while it loads, the activity's symbol when it cannot be had.
Item {
    id: cover

    property string appId
    property url url
    property string fallbackIcon: "square.grid.2x2"
    property real size: 40

    implicitWidth: size
    implicitHeight: size

    RemoteCoverImageLoader {
        id: loader
        appId: cover.appId
        url: cover.url
    }

    IslandImage {
        anchors.fill: parent
        visible: loader.status === RemoteCoverImageLoader.Ready
        image: loader.image
        radius: 8
    }

    MiniAppIconTile {
        anchors.fill: parent
        visible: loader.status !== RemoteCoverImageLoader.Ready
        icon: loader.status === RemoteCoverImageLoader.Failed ? cover.fallbackIcon : ""
        iconSize: cover.size >= 36 ? 16 : 13
        iconColor: IslandStyle.secondary

        IslandBusySpinner {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: loader.status === RemoteCoverImageLoader.Loading
        }
    }
}
