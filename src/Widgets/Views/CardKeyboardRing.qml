import QtQuick
import Brimlet.Chrome

// The frame round a card's part that the keyboard can press while it has the keyboard, drawn a
// few points outside the part so that it clears what the part shows (a filled chip, a header's
// texts) and leaves its look as it is.
Rectangle {
    id: ring

    // how far outside its parent the frame runs
    property real outset: 3

    objectName: "keyboardFrame"
    x: -outset
    y: -outset
    width: parent ? parent.width + 2 * outset : 0
    height: parent ? parent.height + 2 * outset : 0
    visible: parent !== null && parent.activeFocus
    color: "transparent"
    border.width: 1.5
    border.color: IslandStyle.link
}
