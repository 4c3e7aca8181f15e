import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The 72-point square beside a sample answer: the picture when there is one, else the symbol on a
// diagonal gradient of the two colours.
Item {
    id: thumb

    property url asset
    property bool hasAsset: false
    property string systemName
    property color from: "gray"
    property color to: "gray"

    width: 72
    height: 72

    DemoTile {
        anchors.fill: parent
        radius: 10
        visible: !thumb.hasAsset
        gradientFrom: thumb.from
        gradientTo: thumb.to

        IslandIcon {
            anchors.centerIn: parent
            width: 28
            height: 28
            name: thumb.systemName
            color: Qt.rgba(1, 1, 1, 0.92)
        }
    }

    DemoTile {
        anchors.fill: parent
        visible: thumb.hasAsset
        source: thumb.asset
        radius: 10
        fill: true
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
