import QtQuick

// The sign that a list goes on below its lower edge: its last rows fade into the island's dark,
// shown while the list can still scroll down. It lies over the list's lower edge, above the
// rows and not scrolling with them.
Rectangle {
    id: fade

    // the list (or scroll container) it lies over
    required property Flickable list

    // the last row's lower edge lies below the list's (the margin under it does not count: a
    // list brought to its last row from the keyboard does not show it)
    readonly property bool more: list.contentY + list.height < list.originY + list.contentHeight - 1

    parent: list
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: 28
    visible: list.visible && more
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.9) }
    }
}
