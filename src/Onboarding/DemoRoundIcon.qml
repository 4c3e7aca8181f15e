import QtQuick
import Brimlet.Chrome

// A symbol of the sample mini-apps on a faint circle, 28 points across (drawn, not a control).
Rectangle {
    id: round

    property string name

    width: 28
    height: 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.08)

    IslandIcon {
        anchors.centerIn: parent
        width: 12
        height: 12
        name: round.name
        color: IslandStyle.secondary
    }
}
