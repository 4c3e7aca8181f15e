import QtQuick
import Brimlet.Chrome

// The island's spinning progress indicator.
IslandSpinner {
    id: spinner

    color: IslandStyle.secondary

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 800
        loops: Animation.Infinite
        running: spinner.visible
    }
}
