import QtQuick
import QtQuick.Controls.Basic

// The line between groups of an island menu, faint on the menu's dark: the style's own takes the
// desktop palette's, which a dark palette makes the colour of the menu itself.
MenuSeparator {
    contentItem: Rectangle {
        implicitHeight: 1
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
