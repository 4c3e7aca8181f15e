import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// The calendar screen: the range's navigation, the scope picker with the range's title, and the
// day list (with the overdue tasks and the now line), the week's seven rows or the month grid.
Item {
    id: screen

    required property CalendarIslandModel model
    readonly property var texts: model.texts

    implicitHeight: layout.implicitHeight

    // Where the window stops showing the screen, in the screen's coordinates: its lower edge, or
    // the window's when the island runs past its window (a short screen at a large scale). The
    // screen's regions keep above it, so the day, the week or the month's day the keyboard moves
    // to is scrolled into sight, not below the window's edge.
    readonly property real shownBottom: {
        // followed: the part shown changes with them (the island's screen slides in from above)
        screen.height, screen.Window.height, screen.parent ? screen.parent.y : 0
        return FocusFrame.shownPart(screen).bottom
    }
    readonly property bool cutByWindow: shownBottom < screen.height - 0.5

    // A day opened from the month grid or a week row: the keyboard, which was on what is now
    // hidden, goes to the scope picker's chip (the day's) instead of nowhere.
    function openDay(date, fromKeyboard) {
        screen.model.selectDay(date)
        if (!fromKeyboard)
            return
        for (let k = 0; k < scopeChips.count; ++k) {
            const chip = scopeChips.itemAt(k)
            if (chip && chip.selected) {
                chip.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    // the now line moves as time passes
    Timer {
        interval: 60000
        repeat: true
        running: screen.model.scope === CalendarIslandModel.Day
        onTriggered: screen.model.refreshNow()
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: screen.cutByWindow ? Math.max(0, screen.shownBottom - spacing) : parent.height
        spacing: 8

        // header
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            spacing: 8

            Text {
                text: screen.texts.title
                textFormat: Text.PlainText
                font: IslandStyle.sectionTitle
                color: IslandStyle.primary
            }
            Item { Layout.fillWidth: true }
            IslandIconButton {
                icon: "chevron.left"
                iconSize: 16
                tooltip: screen.texts.previous
                onClicked: screen.model.goPrev()
            }
            IslandButton {
                implicitWidth: todayLabel.implicitWidth + 8
                implicitHeight: 22
                hoverRadius: 6
                onClicked: screen.model.goToday()
                Text {
                    id: todayLabel
                    anchors.centerIn: parent
                    text: screen.texts.today
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
            IslandIconButton {
                icon: "chevron.right"
                iconSize: 16
                tooltip: screen.texts.next
                onClicked: screen.model.goNext()
            }
        }

        // scope picker and the range's title
        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                id: scopeChips
                model: screen.model.scopes
                delegate: TaskChip {
                    required property var modelData
                    title: modelData.label
                    selected: screen.model.scope === modelData.scope
                    onClicked: screen.model.scope = modelData.scope
                }
            }
            Item { Layout.fillWidth: true }
            Text {
                text: screen.model.headerTitle
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
            }
        }

        // day
        CalendarEmptyState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: screen.model.scope === CalendarIslandModel.Day && screen.model.isEmpty
            model: screen.model
        }
        ThinScrollList {
            id: dayList
            Layout.fillWidth: true
            Layout.fillHeight: true
            // as tall as the day's rows when the island sizes itself to them (a short day);
            // a long one fills the island's height and scrolls
            Layout.preferredHeight: isScrollEnabled ? 0 : contentHeight + topMargin + bottomMargin
            visible: screen.model.scope === CalendarIslandModel.Day && !screen.model.isEmpty
            autoScrollEnabled: false
            isScrollEnabled: screen.model.dayRowCount >= 7
            spacing: 6
            bottomMargin: 6
            model: screen.model.dayList

            // the overdue heading, the now line or an item; only the rows in view are made
            delegate: Item {
                id: entry

                required property int kind
                required property string taskId
                required property string title
                required property string timeText
                required property string kindText
                required property bool isOverdue
                required property bool isArmed

                width: dayList.width
                height: kind === CalendarDayRowsModel.Heading ? heading.implicitHeight
                        : kind === CalendarDayRowsModel.NowLine ? nowLine.implicitHeight
                        : itemRow.implicitHeight

                Text {
                    id: heading
                    visible: entry.kind === CalendarDayRowsModel.Heading
                    text: screen.texts.overdue
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                NowLine {
                    id: nowLine
                    width: parent.width
                    visible: entry.kind === CalendarDayRowsModel.NowLine
                    text: screen.texts.now
                }
                CalendarItemRow {
                    id: itemRow
                    width: parent.width
                    visible: entry.kind === CalendarDayRowsModel.Item
                    taskId: entry.taskId
                    title: entry.title
                    timeText: entry.timeText
                    kindText: entry.kindText
                    isOverdue: entry.isOverdue
                    isArmed: entry.isArmed
                    model: screen.model
                }
            }
        }

        // the week's days scroll when the island is too short for all seven (a large scale on
        // a small screen), the keyboard's day kept in view
        ThinScrollChrome {
            id: weekDays
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: contentHeight
            Layout.maximumHeight: contentHeight
            visible: screen.model.scope === CalendarIslandModel.Week
            autoScrollTrigger: 0
            autoScrollEnabled: false
            pinToTop: true

            Column {
                id: weekColumn
                width: parent.width
                spacing: 6
                bottomPadding: 4
                // Up and Down from day to day
                Keys.onPressed: event => event.accepted
                                = RowArrowKeys.moveInColumn(weekColumn, event.key, event.modifiers)

                Repeater {
                    model: screen.model.weekRows
                    delegate: IslandButton {
                        id: weekRow
                        required property var modelData
                        width: parent.width
                        implicitHeight: weekContent.implicitHeight + 16
                        hoverRadius: 10
                        onClicked: screen.openDay(modelData.date, activeFocus)

                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: IslandStyle.rowFill
                        }
                        RowLayout {
                            id: weekContent
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 8
                            anchors.bottomMargin: 8
                            spacing: 10

                            Column {
                                Layout.preferredWidth: 44
                                Layout.alignment: Qt.AlignTop
                                spacing: 2
                                Text {
                                    text: weekRow.modelData.weekday
                                    textFormat: Text.PlainText
                                    font: IslandStyle.rowMeta
                                    color: weekRow.modelData.isToday ? IslandStyle.primary : IslandStyle.secondary
                                }
                                Text {
                                    text: weekRow.modelData.day
                                    textFormat: Text.PlainText
                                    font: IslandStyle.rowTitle
                                    color: weekRow.modelData.isToday ? IslandStyle.primary : IslandStyle.secondary
                                }
                            }
                            Column {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 4
                                Text {
                                    visible: !weekRow.modelData.hasItems
                                    text: screen.texts.noItems
                                    textFormat: Text.PlainText
                                    font: IslandStyle.rowMeta
                                    color: IslandStyle.secondary
                                    opacity: 0.5
                                }
                                Repeater {
                                    model: weekRow.modelData.titles
                                    delegate: Text {
                                        required property var modelData
                                        width: parent.width
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        font: IslandStyle.rowMeta
                                        color: modelData.isOverdue ? IslandStyle.orange : Qt.rgba(1, 1, 1, 0.9)
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                Text {
                                    visible: weekRow.modelData.moreText.length > 0
                                    text: weekRow.modelData.moreText
                                    textFormat: Text.PlainText
                                    font: IslandStyle.rowMeta
                                    color: IslandStyle.secondary
                                }
                            }
                        }
                    }
                }
            }
        }

        // month
        ColumnLayout {
            Layout.fillWidth: true
            visible: screen.model.scope === CalendarIslandModel.Month
            spacing: 6

            GridLayout {
                Layout.fillWidth: true
                columns: 7
                columnSpacing: 4
                rowSpacing: 4
                Repeater {
                    model: screen.model.weekdaySymbols
                    delegate: Text {
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 10
                        text: modelData
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: IslandStyle.secondary
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
            // the weeks scroll when the island is too short for all of them (a large scale on
            // a small screen), the keyboard's day kept in view
            ThinScrollChrome {
                id: monthWeeks
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                Layout.preferredHeight: contentHeight
                Layout.maximumHeight: contentHeight
                autoScrollTrigger: 0
                autoScrollEnabled: false
                pinToTop: true

                // The keyboard's day is brought into view when it gets the keyboard; when the
                // month then turns, its weeks are made anew and the room they have changes (the
                // empty state comes or goes), so it is brought into view again once they settle.
                function keepKeyDayInView() {
                    const cell = screen.Window.activeFocusItem
                    if (!monthKeys.activeFocus || !cell || cell === monthKeys)
                        return
                    const top = cell.mapToItem(contentItem, 0, 0).y - keyDayMargin
                    const bottom = top + cell.height + 2 * keyDayMargin
                    let to = contentY
                    if (bottom > to + height)
                        to = bottom - height
                    if (top < to)
                        to = top
                    contentY = Math.max(0, Math.min(to, contentHeight - height))
                }
                readonly property real keyDayMargin: 4
                onHeightChanged: keyDaySettled.restart()
                onContentHeightChanged: keyDaySettled.restart()
                Connections {
                    target: screen.model
                    function onAnchorDateChanged() { keyDaySettled.restart() }
                }
                // the weeks are laid out in the frame after they are made
                Timer {
                    id: keyDaySettled
                    interval: 32
                    onTriggered: monthWeeks.keepKeyDayInView()
                }

                // one stop of the keyboard's Tab: the anchor's day holds the keyboard, the arrows
                // (and Page Up/Down, Home, End) move it, Return or Space opens it
                FocusScope {
                    id: monthKeys
                    objectName: "monthGrid"
                    width: parent.width
                    implicitHeight: monthGrid.implicitHeight
                    activeFocusOnTab: true
                    Keys.onPressed: event => event.accepted = screen.model.moveKeyDay(event.key)

                    GridLayout {
                        id: monthGrid
                        width: parent.width
                        columns: 7
                        columnSpacing: 4
                        rowSpacing: 6
                        Repeater {
                            model: screen.model.monthRows
                            delegate: IslandButton {
                                id: cell
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 10
                                implicitHeight: cellContent.implicitHeight + 16
                                hoverRadius: 6
                                activeFocusOnTab: false
                                focus: modelData.isoDay === screen.model.keyDay
                                onClicked: screen.openDay(modelData.date, activeFocus)

                                Rectangle {
                                    anchors.fill: parent
                                    radius: 6
                                    color: cell.modelData.isToday ? Qt.rgba(1, 1, 1, 0.12)
                                                                  : "transparent"
                                }
                                Column {
                                    id: cellContent
                                    anchors.centerIn: parent
                                    spacing: 3
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: cell.modelData.day
                                        textFormat: Text.PlainText
                                        font.pixelSize: 14
                                        font.weight: cell.modelData.isToday ? Font.DemiBold
                                                                            : Font.Medium
                                        color: cell.modelData.isToday
                                               ? IslandStyle.primary
                                               : cell.modelData.isCurrentMonth
                                                 ? Qt.rgba(1, 1, 1, 0.9)
                                                 : Qt.rgba(IslandStyle.secondary.r,
                                                           IslandStyle.secondary.g,
                                                           IslandStyle.secondary.b,
                                                           IslandStyle.secondary.a * 0.35)
                                    }
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 7
                                        height: 7
                                        radius: 3.5
                                        color: cell.modelData.count > 0 ? Qt.rgba(0.35, 0.72, 1, 1)
                                                                        : "transparent"
                                        opacity: cell.modelData.isCurrentMonth ? 1 : 0.4
                                    }
                                }
                            }
                        }
                    }
                }
            }
            CalendarEmptyState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 8
                visible: screen.model.isEmpty
                model: screen.model
            }
        }

        Item {
            Layout.fillHeight: true
            visible: screen.model.scope !== CalendarIslandModel.Day
        }
    }

    // more of the day, the week or the month's weeks below the island's edge
    ListMoreFade {
        list: dayList
    }
    ListMoreFade {
        list: weekDays
    }
    ListMoreFade {
        list: monthWeeks
    }
}
