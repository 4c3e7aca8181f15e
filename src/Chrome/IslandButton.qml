import QtQuick
import Brimlet.Chrome

// A plain island button: its whole frame takes clicks, it lightens under the pointer, dims while
// pressed and when disabled, and gives its meaning as a tooltip. It is a stop of the keyboard's
// Tab chain like any desktop button: a frame shows where the keyboard is, Space, Return and
// Enter press it, and its tooltip shows while it has the keyboard (an icon alone says little).
Item {
    id: button

    property string tooltip
    // whether the tooltip also shows while the button has the keyboard: not for a row whose
    // text shows whole, where it would repeat that text over the next row
    property bool tooltipOnKeyboard: true
    property bool pointingCursor: false
    // the rounded wash drawn under the pointer; 0 draws none
    property real hoverRadius: 8
    // how far the wash and the keyboard's frame reach past the button on every side: a button
    // of bare text flush with its neighbours keeps its place, and its frame stays off the text
    property real frameOutset: 0
    readonly property bool hovered: area.containsMouse
    // the pointer or the keyboard is on it: likely pressed next
    readonly property bool aimedAt: enabled && (hovered || activeFocus)
    readonly property bool pressed: area.pressed
    default property alias content: holder.data
    // the tooltip a press put away, until the pointer or the keyboard comes to the button again:
    // left up, it would hide what the press changed (the day a calendar's arrow moves to); a
    // press that changes the tooltip (a toggle's) shows the new one
    property string putAwayTooltip

    signal clicked()

    function press() {
        putAwayTooltip = tooltip
        clicked()
    }
    onActiveFocusChanged: putAwayTooltip = ""

    // Dims when it is disabled itself. All around it disabled too (a screen on its way out,
    // which takes no input), it keeps the look it had, and the screen's own fade fades it.
    property bool dimmed: false
    // whether what the button lies in takes input; the function reads it again, as Qt tells the
    // items within of a change before the item it changed on (which has its new state by then)
    readonly property bool aroundEnabled: parent === null || parent.enabled
    function followEnabled() {
        if (parent === null || parent.enabled)
            dimmed = !enabled
    }
    onEnabledChanged: followEnabled()
    onAroundEnabledChanged: followEnabled()
    Component.onCompleted: followEnabled()
    opacity: dimmed ? 0.35 : (area.pressed ? 0.6 : 1)
    activeFocusOnTab: true

    Keys.onSpacePressed: event => {
        if (!event.isAutoRepeat)
            button.press()
    }
    Keys.onReturnPressed: button.press()
    Keys.onEnterPressed: button.press()

    // the wash under the pointer, and the frame of the keyboard's button (one item for both: a
    // screen of many buttons makes no more items for it); the frame keeps to the part of the
    // button the window shows, so a button over the window's edge has its frame whole
    Rectangle {
        objectName: "keyboardFrame"
        id: frame
        readonly property rect shown: button.activeFocus && button.width > 0 && button.height > 0
                                     ? FocusFrame.shownPart(button)
                                     : Qt.rect(0, 0, button.width, button.height)
        x: frame.shown.x - button.frameOutset
        y: frame.shown.y - button.frameOutset
        width: frame.shown.width + 2 * button.frameOutset
        height: frame.shown.height + 2 * button.frameOutset
        visible: button.enabled
                 && (button.activeFocus || (button.hoverRadius > 0 && area.containsMouse))
        radius: button.hoverRadius > 0 ? button.hoverRadius : 6
        color: button.hoverRadius > 0 && area.containsMouse ? Qt.rgba(1, 1, 1, 0.08)
                                                            : "transparent"
        border.width: button.activeFocus ? 1.5 : 0
        border.color: IslandStyle.link
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        // The pointer is taken only where the screen around the button takes it: a screen made
        // ahead of its showing (disabled, not drawn yet) lies over the one shown, and a mouse
        // area with a cursor of its own is told of the pointer over it even inside a disabled
        // item, so its rows would light up and show their tooltips over the screen shown. A
        // button disabled by itself still shows its tooltip under the pointer.
        enabled: button.parent ? button.parent.enabled : true
        hoverEnabled: true
        cursorShape: button.pointingCursor && button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.press()
        onContainsMouseChanged: button.putAwayTooltip = ""
    }

    // made while the pointer is over the button: a screen of many buttons keeps no tooltips
    Loader {
        active: button.tooltip.length > 0 && button.tooltip !== button.putAwayTooltip
                && (area.containsMouse || (button.activeFocus && button.tooltipOnKeyboard))
        sourceComponent: IslandToolTip {
            target: button
            shown: true
            forKeyboard: !area.containsMouse
            text: button.tooltip
        }
    }
}
