import QtQuick
import Brimlet.Chrome

// The sign that a list goes on below its lower edge: its last rows fade into the island's dark,
// shown while the list can still scroll down. It lies over the lower edge of the part of the list
// the window shows, above the rows and not scrolling with them.
Rectangle {
    id: fade

    // the list (or scroll container) it lies over
    required property Flickable list

    // Where the list's shown part ends, in its own coordinates: its lower edge, or the window's
    // when the island runs past the window (its rows are cut there).
    readonly property real shownBottom: {
        list.height, list.y, list.Window.height // followed: the part shown changes with them
        return FocusFrame.shownPart(list).bottom
    }
    // the last row's lower edge lies below the shown part (the margin under it does not count: a
    // list brought to its last row from the keyboard does not show it)
    readonly property bool more: list.contentY + shownBottom < list.originY + list.contentHeight - 1
    // the keyboard's control in the list reaches into the fade (the list scrolls the control it
    // moves to just into view): the fade steps aside so the control and its frame show whole
    readonly property bool keyboardUnder: {
        const focused = list.Window.activeFocusItem
        list.contentY // followed: the list scrolls under the fade
        let inList = false
        for (let at = focused; at && !inList; at = at.parent)
            inList = at === list
        return inList && focused.mapToItem(list, 0, focused.height).y > y
    }

    parent: list
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    y: shownBottom - height
    height: 28
    visible: list.visible && more && !keyboardUnder
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.9) }
    }
}
