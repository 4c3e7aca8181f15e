import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Agent.Views

// The date-and-time picker's popup: a month of days with the hour and minute below it.
Popup {
    id: popup

    // the picker it opens under, and the picker's moment
    required property Item picker
    required property DateTimePickerModel pickerModel
    // whether the picker had the keyboard when it opened this
    property bool openedFromKeyboard: false

    // Under the picker, as tall as the window leaves room for there: a shorter popup scrolls
    // (at a large scale on a small screen the month and the time fields do not fit under the add
    // row), the keyboard's control kept in view.
    readonly property real gap: 4
    readonly property real windowMargin: 4
    function fitToWindow() {
        const window = picker.Window.window
        // the popup's own y is set only once it shows
        const top = picker.height + gap
        const room = window ? picker.mapFromItem(null, 0, window.height).y - top - windowMargin
                            : implicitHeight
        height = Math.max(0, Math.min(implicitHeight, room))
    }

    y: picker.height + gap
    x: picker.width - width
    padding: 10
    implicitWidth: body.implicitWidth + leftPadding + rightPadding
    implicitHeight: body.implicitHeight + 2 * scroller.anchorHeight + topPadding + bottomPadding
    onAboutToShow: fitToWindow()
    onImplicitHeightChanged: {
        if (visible)
            fitToWindow()
    }
    // the keyboard moves into the popup (Tab walks it, Esc closes it) and back to the picker
    focus: true
    onClosed: {
        if (openedFromKeyboard)
            picker.forceActiveFocus(Qt.PopupFocusReason)
    }
    background: Rectangle {
        color: "#2c2c30"
        radius: 10
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    contentItem: ThinScrollChrome {
        id: scroller
        autoScrollTrigger: 0
        autoScrollEnabled: false
        pinToTop: true

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                IslandIconButton {
                    icon: "chevron.left"
                    iconSize: 12
                    implicitWidth: 22
                    implicitHeight: 22
                    onClicked: pickerModel.showPreviousMonth()
                }
                Text {
                    Layout.fillWidth: true
                    text: pickerModel.monthTitle
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.primary
                    horizontalAlignment: Text.AlignHCenter
                }
                IslandIconButton {
                    icon: "chevron.right"
                    iconSize: 12
                    implicitWidth: 22
                    implicitHeight: 22
                    onClicked: pickerModel.showNextMonth()
                }
            }

            // the weekdays, and under them the days
            Column {
                spacing: 2

                Grid {
                    columns: 7
                    columnSpacing: 2
                    rowSpacing: 2

                    Repeater {
                        model: pickerModel.weekdaySymbols
                        delegate: Text {
                            required property string modelData
                            width: 26
                            text: modelData
                            textFormat: Text.PlainText
                            font: IslandStyle.caption2
                            color: IslandStyle.secondary
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }

                // one stop of the keyboard's Tab: the picked day holds the keyboard, the arrows (and
                // Page Up/Down, Home, End) move it across weeks and months, Return or Space picks it
                FocusScope {
                    objectName: "dayGrid"
                    implicitWidth: days.implicitWidth
                    implicitHeight: days.implicitHeight
                    activeFocusOnTab: true
                    Keys.onPressed: event => event.accepted = pickerModel.moveKeyDay(event.key)

                    Grid {
                        id: days
                        columns: 7
                        columnSpacing: 2
                        rowSpacing: 2

                        Repeater {
                            model: pickerModel.days
                            delegate: IslandButton {
                                required property var modelData
                                width: 26
                                height: 22
                                hoverRadius: 5
                                activeFocusOnTab: false
                                focus: modelData.date === pickerModel.keyDay
                                onClicked: pickerModel.pickDay(modelData.date)
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 5
                                    visible: modelData.isSelected
                                    color: Qt.rgba(0.35, 0.72, 1, 0.45)
                                }
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.day
                                    textFormat: Text.PlainText
                                    font: IslandStyle.rowMeta
                                    color: modelData.isCurrentMonth ? IslandStyle.primary
                                                                    : IslandStyle.tertiary
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                DueTimeSpinBox {
                    from: 0; to: 23
                    value: pickerModel.hour
                    onValueModified: pickerModel.pickHour(value)
                }
                Text {
                    text: ":"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.primary
                }
                DueTimeSpinBox {
                    from: 0; to: 59
                    value: pickerModel.minute
                    onValueModified: pickerModel.pickMinute(value)
                }
            }
        }
    }
}
