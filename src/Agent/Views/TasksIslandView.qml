import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Agent.Views

// The tasks screen: the done switch, the notification banner, the project chips, the add row and
// the tasks, open ones first (dragged into a new order while one project is shown), then the done
// ones. Everything it shows and changes goes through the TasksIslandModel.
Item {
    id: screen

    required property TasksIslandModel model
    readonly property var texts: model.texts

    // a short screen (no tasks yet) grows while the date popup is open, so the island shows all
    // of it instead of cutting it off at its lower edge (the rows' places are read only then:
    // they follow the height this sets)
    implicitHeight: duePicker.popupReach > 0
                    ? Math.max(layout.implicitHeight, addRowBox.y + duePicker.y + duePicker.height
                                                      + duePicker.popupReach + 8)
                    : layout.implicitHeight

    TasksListState {
        id: list
        model: screen.model
        reorder.spacing: tasksList.spacing
        onKeyboardReturnRequested: (taskId, index, stop) =>
                                  Qt.callLater(screen.keyboardBack, taskId, index, stop)
    }

    // the list starts at its top each time the screen shows
    property int scrollToTopEpoch: 0

    // Where the window stops showing the screen, in the screen's coordinates: its lower edge, or
    // the window's when the island runs past its window (a short screen at a large scale). The
    // screen's regions keep above it, so the list's row the keyboard moves to is scrolled into
    // sight, not below the window's edge.
    readonly property real shownBottom: {
        // followed: the part shown changes with them (the island's screen slides in from above)
        screen.height, screen.Window.height, screen.parent ? screen.parent.y : 0
        return FocusFrame.shownPart(screen).bottom
    }
    readonly property bool cutByWindow: shownBottom < screen.height - 0.5

    // A row's menu opened from the keyboard has closed: the keyboard goes back to the control it
    // was on, in the row of the same task, or in the row that took the task's place when the
    // task left the list (deleted, or moved out of the project shown), else in the list's last
    // row, else (no task left) to the add field. A click outside the menu that put the keyboard
    // on a field of the screen leaves it there.
    function keyboardBack(taskId, index, stop) {
        if (!PopupFocus.adrift(screen, screen.Window.activeFocusItem))
            return
        const at = list.rows.indexOf(taskId)
        const chain = tasksList.tabChain
        if (chain.focusRow(at >= 0 ? at : index, stop) || chain.focusRow(tasksList.count - 1, stop))
            return
        addField.forceActiveFocus(Qt.PopupFocusReason)
    }

    // A task added from the add row is brought into view, the keyboard staying in the field for
    // the next one. The rows made around it take their heights a frame later (a reused row
    // takes the lines of its new task then), which moves it: it is placed again as they change,
    // until the list is scrolled, the keyboard leaves the add field or the rows have long
    // settled (a busy machine may take a few frames).
    property string revealedTaskId: ""

    function reveal() {
        const at = revealedTaskId.length > 0 ? list.rows.indexOf(revealedTaskId) : -1
        if (at < 0) {
            revealedTaskId = ""
            return
        }
        tasksList.forceLayout()
        tasksList.positionViewAtIndex(at, ListView.Contain)
        // and clear of the fade over the list's foot while more rows (the done ones) follow
        const row = tasksList.itemAtIndex(at)
        if (!row || !listFade.more)
            return
        const under = row.y + row.height - tasksList.contentY - listFade.y
        const lowest = tasksList.originY + tasksList.contentHeight + tasksList.bottomMargin
                       - tasksList.height
        if (under > 0)
            tasksList.contentY = Math.min(tasksList.contentY + under, lowest)
    }

    Connections {
        target: screen.model
        function onTaskAdded(taskId) {
            screen.revealedTaskId = taskId
            revealSettled.restart()
            screen.reveal()
        }
    }

    Timer {
        id: revealSettled
        interval: 1000
        onTriggered: screen.revealedTaskId = ""
    }

    // the island has the model read the store before it shows the screen; the list state takes
    // the rows when it gets the model
    Component.onCompleted: scrollToTopEpoch += 1
    Component.onDestruction: model.flushDeferredDone()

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
            IslandButton {
                implicitWidth: doneSwitch.implicitWidth + 12
                implicitHeight: 22
                hoverRadius: 6
                onClicked: screen.model.showDone = !screen.model.showDone
                Text {
                    id: doneSwitch
                    anchors.centerIn: parent
                    text: screen.model.showDone ? screen.texts.hideDone : screen.texts.showDone
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
        }

        // notification banner
        Rectangle {
            Layout.fillWidth: true
            visible: screen.model.hasNotificationBanner
            implicitHeight: bannerRow.implicitHeight + 16
            radius: 10
            color: Qt.rgba(1, 0.58, 0, 0.12)

            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 8

                IslandIcon {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    name: "bell.slash"
                    color: IslandStyle.secondary
                }
                Text {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: screen.model.notificationBanner
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                    wrapMode: Text.Wrap
                }
                IslandButton {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: enableLabel.implicitWidth + 8
                    implicitHeight: enableLabel.implicitHeight + 2
                    hoverRadius: 4
                    onClicked: screen.model.enableNotifications()
                    Text {
                        id: enableLabel
                        anchors.centerIn: parent
                        text: screen.texts.enable
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: IslandStyle.primary
                    }
                }
            }
        }

        // project chips
        Row {
            Layout.fillWidth: true
            spacing: 6
            clip: true

            TaskChip {
                title: screen.texts.all
                selected: screen.model.showsAllProjects
                onClicked: screen.model.selectedProjectId = ""
            }
            Repeater {
                model: screen.model.projects
                delegate: TaskChip {
                    required property var modelData
                    title: modelData.name
                    selected: screen.model.selectedProjectId === modelData.id
                    onClicked: screen.model.selectedProjectId = modelData.id
                }
            }
        }

        // add row
        Rectangle {
            id: addRowBox
            Layout.fillWidth: true
            implicitHeight: Math.max(40, addRow.implicitHeight)
            radius: 12
            color: IslandStyle.fieldFill

            RowLayout {
                id: addRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8

                TextField {
                    id: addField
                    objectName: "addField"
                    Layout.fillWidth: true
                    placeholderText: screen.texts.addPlaceholder
                    placeholderTextColor: IslandStyle.tertiary
                    text: screen.model.draftTitle
                    onTextEdited: screen.model.draftTitle = text
                    onAccepted: screen.model.addTask()
                    onActiveFocusChanged: if (!activeFocus) screen.revealedTaskId = ""
                    font: IslandStyle.askField
                    color: IslandStyle.primary
                    selectionColor: IslandStyle.selection
                    background: null
                    leftPadding: 0
                    rightPadding: 0
                }
                DueDateTimePicker {
                    id: duePicker
                    objectName: "duePicker"
                    Layout.preferredWidth: 132
                    Layout.preferredHeight: 26
                    value: screen.model.pickerDate()
                    opacity: screen.model.hasDraftDue ? 1 : 0.45
                    tip: screen.texts.dueTip
                    onPicked: moment => screen.model.draftDue = moment
                    Connections {
                        target: screen.model
                        function onDraftDueChanged() { duePicker.value = screen.model.pickerDate() }
                    }
                }
                IslandIconButton {
                    icon: screen.model.hasDraftDue ? "calendar.badge.checkmark" : "calendar"
                    iconSize: 16
                    color: IslandStyle.secondary
                    tooltip: screen.model.hasDraftDue ? screen.texts.clearDue : screen.texts.setDue
                    onClicked: screen.model.toggleDraftDue()
                }
                IslandIconButton {
                    icon: "plus.circle.fill"
                    iconSize: 20
                    enabled: screen.model.canAdd
                    color: screen.model.canAdd ? Qt.rgba(1, 1, 1, 0.85) : IslandStyle.secondary
                    tooltip: screen.texts.addTask
                    onClicked: screen.model.addTask()
                }
            }
        }

        // a change the store could not save
        Text {
            Layout.fillWidth: true
            visible: screen.model.storeError.length > 0
            text: screen.model.storeError
            textFormat: Text.PlainText
            font: IslandStyle.rowMeta
            color: IslandStyle.red
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        // empty state
        Column {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            visible: screen.model.isEmpty
            spacing: 6

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.texts.emptyTitle
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.secondary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.texts.emptyDetail
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                opacity: 0.85
            }
        }

        // the tasks: the open ones first (dragged into a new order while one project shows),
        // then the done ones; only the rows in view are made
        ThinScrollList {
            id: tasksList
            objectName: "tasksList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !screen.model.isEmpty
            autoScrollTrigger: screen.scrollToTopEpoch
            isScrollEnabled: !list.isReordering
            onMovementStarted: screen.revealedTaskId = ""
            spacing: 6
            bottomMargin: 6
            model: list.rows
            // the keyboard handed to the screen for a task lands on its row
            rowKeyRole: "taskId"

            // a scope: the list hands its focus to the row it moves (the keyboard's drag), and
            // the row gives it to the control that had it, whose frame stays drawn
            delegate: FocusScope {
                id: slot

                required property int index
                required property string taskId
                required property string projectId
                required property string title
                required property bool done
                required property string dueText
                required property bool armed
                required property string projectName
                required property bool showsMeta
                readonly property string keyboardLanding: taskId
                // open rows of one project are dragged into a new order
                readonly property bool reorderable: !screen.model.showsAllProjects
                                                    && index < list.openCount

                width: tasksList.width
                height: taskRow.implicitHeight
                opacity: reorderable && list.reorder.dragging && list.reorder.isDragged(taskId)
                         ? 0 : 1
                transform: GestureReorderShift {
                    controller: list.reorder
                    index: slot.index
                    reorderable: slot.reorderable
                }

                function reportFrame() {
                    if (reorderable)
                        list.reorder.reportFrame(taskId, Qt.rect(x, y, width, height))
                }
                onYChanged: reportFrame()
                onHeightChanged: {
                    reportFrame()
                    if (screen.revealedTaskId.length > 0)
                        Qt.callLater(screen.reveal)
                }

                // the keyboard's drag: Alt+Up and Alt+Down move the row, the keyboard going
                // with it; the menu key and Shift+F10 open the row's menu
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Menu
                            || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        taskRow.openMenu()
                        return
                    }
                    const step = event.key === Qt.Key_Up ? -1 : event.key === Qt.Key_Down ? 1 : 0
                    if (!slot.reorderable || step === 0 || !(event.modifiers & Qt.AltModifier))
                        return
                    event.accepted = true
                    const to = slot.index + step
                    if (list.moveOpenRow(slot.index, step))
                        tasksList.positionViewAtIndex(to, ListView.Contain)
                }
                onTaskIdChanged: reportFrame()
                onReorderableChanged: reportFrame()

                TaskRow {
                    id: taskRow
                    width: parent.width
                    taskId: slot.taskId
                    projectId: slot.projectId
                    title: slot.title
                    done: slot.done
                    dueText: slot.dueText
                    armed: slot.armed
                    projectName: slot.projectName
                    showsMeta: slot.showsMeta
                    showHandle: slot.reorderable
                    index: slot.index
                    model: screen.model
                    listState: list
                }

                GestureReorderGrip {
                    visible: slot.reorderable
                    controller: list.reorder
                    key: slot.taskId
                    index: slot.index
                }
            }

            // the lifted row, following the pointer above the others
            Loader {
                active: list.reorder.dragging
                z: 100
                enabled: false
                y: list.reorder.startFrame.y + list.reorder.dragTranslation
                width: tasksList.width
                sourceComponent: TaskRow {
                    readonly property var lifted: list.rows.get(list.reorder.startIndex)
                    taskId: lifted.taskId || ""
                    projectId: lifted.projectId || ""
                    title: lifted.title || ""
                    done: lifted.done === true
                    dueText: lifted.dueText || ""
                    armed: lifted.armed === true
                    projectName: lifted.projectName || ""
                    showsMeta: lifted.showsMeta === true
                    showHandle: true
                    model: screen.model
                    listState: list
                }
            }
        }
    }

    // more tasks below the island's edge
    ListMoreFade {
        id: listFade
        list: tasksList
    }
}
