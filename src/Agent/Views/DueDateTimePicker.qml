import QtQuick
import Brimlet.Chrome
import Brimlet.Agent.Views

// The add row's date-and-time picker: the moment as text; a click opens a month of days with the
// hour and minute below it. Each pick reports the whole moment.
IslandButton {
    id: picker

    property alias value: pickerModel.value
    // what the picker's tooltip says; it shows none while the popup is open, which it would lie
    // under
    property string tip
    signal picked(date moment)

    // the month of days and the time fields are made on the first click, from a file of their
    // own: the tasks screen opens without making them or loading their types
    property var popup: null
    // how far the open popup reaches below the picker, so a short screen can make room for it
    readonly property real popupReach: popup && popup.visible ? popup.y - height + popup.height : 0

    hoverRadius: 6
    tooltip: popup && popup.visible ? "" : tip
    onClicked: {
        if (!popup) {
            popup = Qt.createComponent("DueDateTimePopup.qml")
                        .createObject(picker, {picker: picker, pickerModel: pickerModel})
        }
        // opened from the keyboard, the keyboard comes back to the picker when it closes
        popup.openedFromKeyboard = picker.activeFocus
        popup.open()
    }

    DateTimePickerModel {
        id: pickerModel
        onPicked: moment => picker.picked(moment)
    }

    Text {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        text: pickerModel.text
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.primary
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
}
