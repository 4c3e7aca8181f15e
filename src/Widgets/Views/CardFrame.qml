import QtQuick
import Brimlet.Chrome

// The frame of every widget card: the content inset 12 left and right and 10 top and bottom (10
// all round for the image card), the full width offered, a faintly lit rounded background. A
// card that opens on a tap takes the tap anywhere on the frame; it is a stop of the keyboard's
// Tab chain too, framed while it has the keyboard, and Space, Return or Enter open it.
Item {
    id: frame

    default property alias content: holder.data
    property real horizontalInset: 12
    property real verticalInset: 10
    // the weather card draws its own background
    property bool filled: true
    property bool tappable: false
    signal tapped()

    implicitWidth: holder.implicitWidth + 2 * horizontalInset
    implicitHeight: holder.implicitHeight + 2 * verticalInset
    activeFocusOnTab: tappable

    Keys.onSpacePressed: event => {
        if (frame.tappable && !event.isAutoRepeat)
            frame.tapped()
    }
    Keys.onReturnPressed: if (frame.tappable) frame.tapped()
    Keys.onEnterPressed: if (frame.tappable) frame.tapped()

    Rectangle {
        anchors.fill: parent
        visible: frame.filled
        radius: 10
        color: IslandStyle.rowFill
    }

    Item {
        id: holder
        x: frame.horizontalInset
        y: frame.verticalInset
        width: frame.width - 2 * frame.horizontalInset
        height: implicitHeight
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }

    MouseArea {
        anchors.fill: parent
        visible: frame.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: frame.tapped()
    }

    // where the keyboard is, on the part of the card the window shows
    Rectangle {
        objectName: "keyboardFrame"
        readonly property rect shown: frame.activeFocus && frame.width > 0 && frame.height > 0
                                     ? FocusFrame.shownPart(frame)
                                     : Qt.rect(0, 0, frame.width, frame.height)
        x: shown.x
        y: shown.y
        width: shown.width
        height: shown.height
        visible: frame.activeFocus
        radius: 10
        color: "transparent"
        border.width: 1.5
        border.color: IslandStyle.link
    }
}
