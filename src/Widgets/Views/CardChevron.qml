import QtQuick
import Brimlet.Chrome

// The small "chevron.right" at the trailing edge of a card that opens its source.
Item {
    implicitWidth: 8
    implicitHeight: 14

    IslandIcon {
        y: 4
        width: 8
        height: 10
        name: "chevron.right"
        color: IslandStyle.tertiary
    }
}
