import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The hour or the minute of the date popup, in the island's dark look (the style's own spin box
// is light and its buttons leave the digits no room): two digits to type or to step with the
// small arrows at the right, the Up and Down keys or the wheel.
SpinBox {
    id: box

    editable: true
    implicitWidth: 56
    implicitHeight: 26
    leftPadding: 6
    rightPadding: 18
    font: IslandStyle.rowMeta
    textFromValue: value => (value < 10 ? "0" : "") + value

    contentItem: TextInput {
        text: box.displayText
        font: box.font
        color: IslandStyle.primary
        selectionColor: IslandStyle.selection
        selectedTextColor: IslandStyle.primary
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        inputMethodHints: Qt.ImhDigitsOnly
        selectByMouse: true
    }

    component Step: Item {
        id: step
        property string icon
        property bool pressed
        property bool hovered
        width: 16
        height: box.height / 2 - 2
        IslandIcon {
            anchors.centerIn: parent
            width: 8
            height: 8
            name: step.icon
            color: step.pressed || step.hovered ? IslandStyle.primary : IslandStyle.secondary
        }
    }

    up.indicator: Step {
        x: box.width - width - 2
        y: 2
        icon: "chevron.up"
        pressed: box.up.pressed
        hovered: box.up.hovered
    }
    down.indicator: Step {
        x: box.width - width - 2
        y: box.height / 2
        icon: "chevron.down"
        pressed: box.down.pressed
        hovered: box.down.hovered
    }

    background: Rectangle {
        radius: 6
        color: IslandStyle.fieldFill
        border.width: box.activeFocus ? 1.5 : 0
        border.color: IslandStyle.link
    }
}
