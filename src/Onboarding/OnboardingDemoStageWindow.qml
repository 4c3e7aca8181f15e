import QtQuick
import QtQuick.Window

// One demo slide in a borderless window of the demo stage: the slide's scene playing on its own
// clock, framed to the window. With no title bar, dragging anywhere moves the window, and Ctrl+Q
// closes it (which ends the stage).
Window {
    id: window

    required property url sceneSource

    flags: Qt.Window | Qt.FramelessWindowHint
    color: "black"

    Loader {
        objectName: "demoScene"
        anchors.centerIn: parent
        width: 960
        height: 620
        source: window.sceneSource
    }

    Item {
        anchors.fill: parent

        DragHandler {
            target: null
            onActiveChanged: if (active) window.startSystemMove()
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.WindowShortcut
        onActivated: window.close()
    }
}
