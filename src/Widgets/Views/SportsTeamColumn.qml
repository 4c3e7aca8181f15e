import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// One team of the sports card: its badge, its name (two lines at most) and its score.
ColumnLayout {
    id: column

    property string name
    property string score
    property url badgeURL

    spacing: 6

    SportsBadgeImage {
        Layout.alignment: Qt.AlignHCenter
        badgeURL: column.badgeURL
        badgeSize: 48
    }
    Text {
        Layout.fillWidth: true
        Layout.minimumHeight: 34
        text: column.name
        textFormat: Text.PlainText
        font: IslandStyle.rowTitle
        color: IslandStyle.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Text {
        Layout.fillWidth: true
        text: column.score
        textFormat: Text.PlainText
        font.pixelSize: 26
        font.bold: true
        color: IslandStyle.primary
        horizontalAlignment: Text.AlignHCenter
    }
}
