import QtQuick

// The card that frames every sample mini-app: its content inset 14 points on a dark rounded
// rectangle, as wide as it is given.
Item {
    id: card

    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height + 28

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(0.11, 0.11, 0.118, 1)
    }
    Item {
        id: holder
        x: 14
        y: 14
        width: card.width - 28
        height: childrenRect.height
    }
}
