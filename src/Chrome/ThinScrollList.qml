import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The island's scroll container for long lists: ThinScrollChrome's look and rules (the thin bar,
// the content from the top, a scroll to the top each time the trigger changes) over a list view,
// which makes only the rows in view and reuses them as they scroll, so a list of thousands costs
// what a screenful does. The keyboard's Tab still goes through every row, and Up and Down from
// row to row.
ListView {
    id: list

    property var autoScrollTrigger
    property bool autoScrollEnabled: true
    property bool isScrollEnabled: true
    // the trigger's first value arrives with the list itself and scrolls nothing
    property bool appeared: false
    // the keyboard's way through the rows, which also hands it to one row (focusRow)
    readonly property ListTabChain tabChain: chain
    // the model's role that names a row, for handing the keyboard to a named row
    property alias rowKeyRole: chain.keyRole

    clip: true
    interactive: isScrollEnabled
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    // the invisible anchors above and below the content
    topMargin: 2
    bottomMargin: 2

    ScrollBar.vertical: ThinScrollBar {}

    // Up and Down a row's control leaves unused go to the row above or below; the list's own
    // current row, which holds no control, is not used
    keyNavigationEnabled: false
    Keys.onPressed: event => event.accepted = chain.moveByArrowKey(event.key, event.modifiers)

    // Tab walks every row in order, scrolling the next one in, not only the rows made
    ListTabChain {
        id: chain
        view: list
    }

    function scrollToTop() {
        positionViewAtBeginning()
    }

    // a model that replaces its rows wholesale (KeyedListModel) has the new ones shown from the
    // start, as a reset would; the rows it showed are given back for reuse before the new ones
    // come (a list lays its changes out later, and would make new rows first)
    Connections {
        target: list.model
        ignoreUnknownSignals: true
        function onRowsCleared() {
            list.forceLayout()
        }
        function onRowsReplaced() {
            list.positionViewAtBeginning()
        }
    }

    onAutoScrollTriggerChanged: {
        if (appeared && autoScrollEnabled)
            Qt.callLater(scrollToTop)
    }

    Component.onCompleted: {
        appeared = true
        Qt.callLater(scrollToTop)
    }
}
