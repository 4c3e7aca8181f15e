import QtQuick
import Brimlet.Chrome

// The controller's error line, in red. The missing key's line is a link to where the key is saved:
// a click opens it, and, like an island button, it is a stop of the keyboard's Tab chain that
// shows the keyboard's frame around its text and opens on Space, Return or Enter.
Text {
    id: line

    // whether the line is the missing key's (a link to the settings)
    property bool opensSettings: false

    signal openSettings()

    textFormat: Text.PlainText
    color: IslandStyle.red
    wrapMode: Text.Wrap
    // a line that stops being the link while it has the keyboard leaves the chain once it lets
    // the keyboard go (Qt keeps the focused item in the chain)
    activeFocusOnTab: opensSettings || activeFocus

    Keys.enabled: opensSettings
    Keys.onSpacePressed: event => {
        if (!event.isAutoRepeat)
            line.openSettings()
    }
    Keys.onReturnPressed: line.openSettings()
    Keys.onEnterPressed: line.openSettings()

    HoverHandler {
        enabled: line.opensSettings
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: line.opensSettings
        onTapped: line.openSettings()
    }

    // the keyboard's frame, around the text drawn rather than the whole width of the line
    Rectangle {
        objectName: "keyboardFrame"
        x: -4
        y: -2
        width: line.contentWidth + 8
        height: line.contentHeight + 4
        visible: line.activeFocus && line.opensSettings
        radius: 6
        color: "transparent"
        border.width: 1.5
        border.color: IslandStyle.link
    }
}
