import QtQuick

// A message of the mock Claude chat that comes in when its flag turns on: while `presence` is
// below 1 it is shifted down by `shift`, transparent, and takes only that share of its height.
Item {
    id: message

    property real presence: 1
    property real shift: 10
    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height * Math.max(0, Math.min(1, presence))
    height: implicitHeight
    clip: true

    Item {
        id: holder
        width: message.width
        height: childrenRect.height
        y: (1 - message.presence) * message.shift
        opacity: message.presence
    }
}
