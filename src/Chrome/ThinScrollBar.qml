import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The island's scroll bar: a thin pill over the content's right edge, shown while scrolling.
ScrollBar {
    id: bar
    policy: ScrollBar.AsNeeded
    padding: 0
    background: null
    contentItem: IslandThinScroller {
        opacity: bar.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
