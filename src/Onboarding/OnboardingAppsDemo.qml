import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The fourth page's scene: a mini-app asked for in a mock Claude chat, installed from the
// island, run in it, and a gallery of example apps.
Item {
    id: root

    // false: the scene's clock is moved by its owner (recording, tests) instead of real time
    property bool live: true
    readonly property OnboardingAppsDemoModel scene: demo
    // the desktop's clock shows the current time, not the recordings' fixed moment
    property bool showsCurrentTime: false
    readonly property real inset: demo.askInset

    OnboardingAppsDemoModel {
        id: demo
        showsCurrentTime: root.showsCurrentTime
    }

    Component.onCompleted: live ? demo.play() : demo.start()
    Component.onDestruction: demo.stop()

    OnboardingDesktopChrome {
        anchors.fill: parent
        clockText: demo.clockText

        // the mock chat, in the claude phase
        Item {
            id: chat
            anchors.horizontalCenter: parent.horizontalCenter
            y: 36
            width: Math.min(440, parent.width - 48)
            height: 280
            opacity: demo.chatPresence
            visible: opacity > 0
            scale: 0.98 + 0.02 * Math.min(1, demo.chatPresence)

            DemoShadow {
                anchors.fill: parent
                anchors.margins: -reach
                cornerRadius: 16
                blurRadius: 20
                offsetY: 8
                color: Qt.rgba(0, 0, 0, 0.12)
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.94)
            }

            Column {
                anchors.fill: parent
                clip: true

                Item {
                    width: parent.width
                    height: 37
                    Rectangle {
                        id: dot
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: Qt.rgba(0.85, 0.45, 0.28, 1)
                    }
                    Text {
                        anchors.left: dot.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Claude"
                        textFormat: Text.PlainText
                        color: Qt.rgba(0, 0, 0, 0.75)
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: "New chat"
                        textFormat: Text.PlainText
                        color: Qt.rgba(0, 0, 0, 0.35)
                        font.pixelSize: 11
                        font.weight: Font.Medium
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.rgba(0, 0, 0, 0.06)
                }

                Column {
                    x: 14
                    width: parent.width - 28
                    spacing: 14

                    Text {
                        topPadding: 8
                        width: parent.width
                        text: "Describe any mini-app — Claude builds it for Brimlet."
                        textFormat: Text.PlainText
                        color: Qt.rgba(0, 0, 0, 0.4)
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }

                    DemoChatMessage {
                        width: parent.width
                        presence: demo.userBubblePresence
                        Rectangle {
                            anchors.right: parent.right
                            width: Math.min(300, prompt.implicitWidth + 24)
                            height: prompt.implicitHeight + 20
                            radius: 14
                            color: Qt.rgba(0.93, 0.94, 0.96, 1)
                            Text {
                                id: prompt
                                x: 12
                                y: 10
                                width: Math.min(implicitWidth, 276)
                                text: demo.claudePrompt
                                textFormat: Text.PlainText
                                color: Qt.rgba(0, 0, 0, 0.85)
                                font.pixelSize: 13
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    DemoChatMessage {
                        width: parent.width
                        presence: demo.loaderPresence
                        shift: 8
                        Rectangle {
                            width: working.width + 24
                            height: working.height + 20
                            radius: 14
                            color: "white"
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, 0.06)
                            Row {
                                id: working
                                x: 12
                                y: 10
                                spacing: 10
                                IslandSpinner {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 14
                                    height: 14
                                    phase: demo.spinnerPhase
                                    color: Qt.rgba(0, 0, 0, 0.5)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Building Focus Timer for Brimlet…"
                                    textFormat: Text.PlainText
                                    color: Qt.rgba(0, 0, 0, 0.55)
                                    font.pixelSize: 13
                                    font.weight: Font.Medium
                                }
                            }
                        }
                    }

                    DemoChatMessage {
                        width: parent.width
                        presence: demo.replyPresence
                        Rectangle {
                            width: Math.min(300, reply.implicitWidth + 24)
                            height: reply.implicitHeight + 20
                            radius: 14
                            color: "white"
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, 0.06)
                            Text {
                                id: reply
                                x: 12
                                y: 10
                                width: Math.min(implicitWidth, 276)
                                text: "Ready — install Focus Timer in Brimlet."
                                textFormat: Text.PlainText
                                color: Qt.rgba(0, 0, 0, 0.75)
                                font.pixelSize: 13
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }
        }

        // the island, in the other phases, coming in from the top edge
        Item {
            id: island
            anchors.horizontalCenter: parent.horizontalCenter
            y: -(1 - Math.min(1, demo.islandPresence)) * height
            width: demo.islandWidth
            height: demo.islandHeight
            opacity: demo.islandPresence
            visible: opacity > 0
            clip: true

            NotchShape {
                anchors.fill: parent
                // drawn at each frame's size: the scene's clock alone says what a frame shows
                waitsToSettle: false
                topRadius: demo.topRadius
                bottomRadius: 24
                insetAmount: 0
                fillColor: "black"
            }

            Item {
                id: content
                x: demo.topRadius
                width: island.width - 2 * demo.topRadius
                height: island.height

                DemoBackLabel {
                    x: root.inset
                    height: demo.notchBand
                    title: "Apps"
                }

                // what the phase shows, below the wing bar
                Item {
                    id: phaseArea
                    objectName: "phaseArea"
                    x: root.inset
                    y: demo.notchBand
                    width: content.width - 2 * root.inset
                    height: content.height - demo.notchBand - root.inset

                    OnboardingAppsInstallCard {
                        width: parent.width
                        opacity: demo.installPresence
                        visible: opacity > 0
                        pressed: demo.installPressed
                    }

                    Column {
                        width: parent.width
                        spacing: 8
                        opacity: demo.interactivePresence
                        visible: opacity > 0
                        Text {
                            text: "Focus Timer"
                            textFormat: Text.PlainText
                            font: IslandStyle.sectionTitle
                            color: IslandStyle.primary
                        }
                        OnboardingFocusTimerWidget {
                            width: parent.width
                            seconds: demo.timerSeconds
                            running: demo.timerRunning
                            selectedPreset: 45
                            ringProgress: demo.ringProgress
                            previousTimeText: demo.previousTimeText
                            timeRoll: demo.timeRoll
                        }
                    }

                    Item {
                        anchors.fill: parent
                        opacity: demo.galleryPresence
                        visible: opacity > 0

                        OnboardingAppsGalleryPage {
                            width: parent.width
                            room: parent.height
                            scene: demo
                            variant: demo.variantFrom
                            opacity: 1 - demo.variantMix
                            visible: opacity > 0
                        }
                        OnboardingAppsGalleryPage {
                            width: parent.width
                            room: parent.height
                            scene: demo
                            variant: demo.variantIndex
                            opacity: demo.variantMix
                            visible: opacity > 0
                        }
                    }
                }
            }
        }
    }
}
