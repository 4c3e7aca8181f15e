import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The island's vertical scroll container: zero insets, a thin overlay bar shown while scrolling,
// the content starting at the top (or at a chosen item), a scroll to the top or the bottom
// each time the trigger changes, and the control the keyboard moves to kept in view.
Flickable {
    id: chrome

    property var autoScrollTrigger
    property bool autoScrollEnabled: true
    property bool pinToTop: false
    // an item inside the content to bring to the top when the chrome appears
    property Item initialScrollItem: null
    property bool isScrollEnabled: true
    default property alias content: body.data

    // the invisible anchors above and below the content
    readonly property real anchorHeight: 2
    // the trigger's first value arrives with the chrome itself and scrolls nothing
    property bool appeared: false
    // After a scroll to the bottom, content that keeps growing (laid out over the next frames)
    // stays followed until the user scrolls away from the end.
    readonly property alias followsBottom: follower.followsBottom

    clip: true
    interactive: isScrollEnabled
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: body.implicitHeight + 2 * anchorHeight

    Column {
        id: body
        y: chrome.anchorHeight
        width: chrome.width
    }

    ScrollBar.vertical: ThinScrollBar {}

    function scrollToTop() {
        contentY = 0
    }
    function scrollToBottom() {
        follower.scrollToBottom()
    }
    ScrollEndFollower {
        id: follower
        flickable: chrome
        enabled: chrome.autoScrollEnabled && !chrome.pinToTop
    }
    FocusInView {
        flickable: chrome
    }

    function scrollToItem(item) {
        const y = item.mapToItem(body, 0, 0).y + anchorHeight
        contentY = Math.max(Math.min(y, contentHeight - height), 0)
    }

    onAutoScrollTriggerChanged: {
        if (!appeared || !autoScrollEnabled)
            return
        Qt.callLater(pinToTop ? scrollToTop : scrollToBottom)
    }

    Component.onCompleted: {
        appeared = true
        Qt.callLater(scrollToStart)
    }

    function scrollToStart() {
        if (initialScrollItem)
            scrollToItem(initialScrollItem)
        else if (pinToTop)
            scrollToTop()
    }
}
