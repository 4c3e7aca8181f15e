import QtQuick
import Brimlet.Settings

// The frame that shows which control the keyboard is on: a ring around the control, apart from it
// by a gap, in a colour that reads on the window, so that it shows on any control in any scheme
// (a button filled with the accent colour included). Put it inside the control it frames.
Rectangle {
    id: frame

    // the control it frames
    property Item control: parent
    // when it shows: a control's visualFocus (the keyboard came by Tab or a request), a text
    // field's activeFocus
    property bool shown: false
    // negative: the ring lies outside the control, with a gap
    property real inset: -4

    anchors.fill: frame.control
    anchors.margins: frame.inset
    z: 1
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: SettingsLook.focusColor
    visible: frame.shown
}
