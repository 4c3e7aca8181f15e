import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The third page's scene: a spoken sample sentence becomes three tasks in a mock tasks island,
// filtered by the Home and Work chips.
Item {
    id: root

    // false: the scene's clock is moved by its owner (recording, tests) instead of real time
    property bool live: true
    readonly property OnboardingTasksDemoModel scene: demo
    // the desktop's clock shows the current time, not the recordings' fixed moment
    property bool showsCurrentTime: false
    readonly property real inset: demo.askInset

    OnboardingTasksDemoModel {
        id: demo
        showsCurrentTime: root.showsCurrentTime
    }

    Component.onCompleted: live ? demo.play() : demo.start()
    Component.onDestruction: demo.stop()

    OnboardingDesktopChrome {
        anchors.fill: parent
        clockText: demo.clockText

        Item {
            id: island
            anchors.horizontalCenter: parent.horizontalCenter
            width: demo.islandWidth
            height: demo.islandHeight
            clip: true

            NotchShape {
                anchors.fill: parent
                // drawn at each frame's size: the scene's clock alone says what a frame shows
                waitsToSettle: false
                topRadius: demo.topRadius
                bottomRadius: demo.bottomRadius
                insetAmount: 0
                fillColor: "black"
            }

            Item {
                id: content
                x: demo.topRadius
                width: island.width - 2 * demo.topRadius
                height: island.height

                Item {
                    x: root.inset
                    width: content.width - 2 * root.inset
                    height: demo.notchBand

                    DemoIconPair {
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.askPresence
                        visible: opacity > 0
                        first: "checklist"
                        second: "calendar"
                    }
                    DemoIconPair {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.askPresence * (1 - demo.spinnerPresence)
                        visible: opacity > 0
                        first: "clock"
                        second: "square.grid.2x2"
                    }
                    Item {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        opacity: demo.spinnerPresence
                        visible: opacity > 0
                        IslandSpinner {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            phase: demo.spinnerPhase
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                    DemoBackLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.tasksPresence
                        visible: opacity > 0
                        title: "Home"
                    }
                    Item {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        opacity: demo.tasksPresence
                        visible: opacity > 0
                        IslandIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: "calendar"
                            color: Qt.rgba(1, 1, 1, 0.55)
                        }
                    }
                }

                DemoAskField {
                    x: root.inset
                    y: demo.notchBand
                    width: content.width - 2 * root.inset
                    opacity: demo.askPresence
                    visible: opacity > 0
                    micIcon: demo.micRecording ? "mic.fill" : "mic"
                    micColor: demo.micRecording ? IslandStyle.red : Qt.rgba(1, 1, 1, 0.9)
                    micOpacity: demo.micOpacity
                    micScale: demo.micScale
                    placeholder: demo.micRecording ? "Listening…" : "Ask anything…"
                    text: demo.transcript
                    maximumLines: 2
                }

                // the mock tasks island, coming in from the top edge
                Column {
                    id: tasks
                    x: root.inset
                    y: demo.notchBand - (1 - demo.tasksPresence) * height
                    width: content.width - 2 * root.inset
                    opacity: demo.tasksPresence
                    visible: opacity > 0
                    spacing: 8

                    Item {
                        width: parent.width
                        height: 24
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Tasks"
                            textFormat: Text.PlainText
                            font: IslandStyle.sectionTitle
                            color: IslandStyle.primary
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Show done"
                            textFormat: Text.PlainText
                            font: IslandStyle.rowMeta
                            color: IslandStyle.secondary
                        }
                    }

                    Row {
                        spacing: 6
                        DemoChip {
                            text: demo.chipLabels[0]
                            highlight: demo.chipHighlight[0]
                        }
                        DemoChip {
                            text: demo.chipLabels[1]
                            highlight: demo.chipHighlight[1]
                        }
                        DemoChip {
                            text: demo.chipLabels[2]
                            highlight: demo.chipHighlight[2]
                        }
                    }

                    Column {
                        width: parent.width
                        DemoTaskRow {
                            width: parent.width
                            title: demo.tasks[0].title
                            project: demo.tasks[0].project
                            due: demo.tasks[0].due
                            presence: demo.rowPresence[0]
                        }
                        DemoTaskRow {
                            width: parent.width
                            title: demo.tasks[1].title
                            project: demo.tasks[1].project
                            due: demo.tasks[1].due
                            presence: demo.rowPresence[1]
                        }
                        DemoTaskRow {
                            width: parent.width
                            title: demo.tasks[2].title
                            project: demo.tasks[2].project
                            due: demo.tasks[2].due
                            presence: demo.rowPresence[2]
                        }
                    }
                }
            }
        }
    }
}
