import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The last page's scene: the settings window's Claude tab in miniature, saving the API key.
Item {
    id: root

    // false: the scene's clock is moved by its owner (tests) instead of real time
    property bool live: true
    readonly property OnboardingSettingsDemoModel scene: demo
    // the desktop's clock shows the current time, not the recordings' fixed moment
    property bool showsCurrentTime: false
    readonly property real p: demo.highlightProgress
    readonly property color accent: Qt.rgba(0.04, 0.52, 1.0, 1)

    OnboardingSettingsDemoModel {
        id: demo
        showsCurrentTime: root.showsCurrentTime
    }

    Component.onCompleted: live ? demo.play() : demo.start()
    Component.onDestruction: demo.stop()

    OnboardingDesktopChrome {
        anchors.fill: parent
        clockText: demo.clockText

        Item {
            id: settingsWindow
            width: 320
            height: 268
            // centred in the desktop less its margins: 36 at the sides, 10 above, 20 below
            x: 36 + (parent.width - 72 - width) / 2
            y: 10 + (parent.height - 30 - height) / 2
            scale: 1 + 0.015 * root.p

            DemoShadow {
                anchors.fill: parent
                anchors.margins: -reach
                cornerRadius: 12
                blurRadius: 20
                offsetY: 10
                color: Qt.rgba(0, 0, 0, 0.18)
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(0.96, 0.96, 0.97, 1)
                clip: true

                Column {
                    width: parent.width

                    // the toolbar: the first four panes, Claude selected
                    Item {
                        id: toolbar
                        width: parent.width
                        height: tabs.height + 20
                        // white at 0.55 over the window's grey, opaque so that the rounded top
                        // and the square bottom can overlap
                        readonly property color fill: Qt.rgba(0.982, 0.982, 0.9865, 1)
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: toolbar.fill
                        }
                        Rectangle {
                            width: parent.width
                            y: parent.height - 12
                            height: 12
                            color: toolbar.fill
                        }
                        Row {
                            id: tabs
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 10
                            DemoSettingsTab {
                                width: (tabs.width - 3 * tabs.spacing) / 4
                                label: "Claude"
                                symbol: "sparkles"
                                selected: true
                            }
                            DemoSettingsTab {
                                width: (tabs.width - 3 * tabs.spacing) / 4
                                label: "General"
                                symbol: "gearshape"
                            }
                            DemoSettingsTab {
                                width: (tabs.width - 3 * tabs.spacing) / 4
                                label: "Voice"
                                symbol: "waveform"
                            }
                            DemoSettingsTab {
                                width: (tabs.width - 3 * tabs.spacing) / 4
                                label: "Apps"
                                symbol: "square.grid.2x2"
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Qt.rgba(0, 0, 0, 0.35 * 0.25)
                    }

                    // the Claude pane
                    Column {
                        x: 14
                        width: parent.width - 28
                        topPadding: 14
                        spacing: 10

                        Rectangle {
                            width: parent.width
                            height: card.height + 24
                            radius: 10
                            color: "white"

                            Column {
                                id: card
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 8

                                Row {
                                    spacing: 6
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 8
                                        height: 8
                                        radius: 4
                                        color: Qt.rgba(0.85, 0.45, 0.28, 1)
                                    }
                                    Text {
                                        text: "Claude API Key"
                                        textFormat: Text.PlainText
                                        color: Qt.rgba(0, 0, 0, 0.55)
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                    }
                                }

                                Item {
                                    width: parent.width
                                    height: key.implicitHeight + 16

                                    DemoShadow {
                                        anchors.fill: parent
                                        anchors.margins: -reach
                                        cornerRadius: 8
                                        blurRadius: 6
                                        color: Qt.rgba(0.04, 0.52, 1.0, 0.35)
                                        opacity: root.p
                                        visible: opacity > 0
                                    }
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 8
                                        color: "white"
                                        border.width: 1 + 0.5 * root.p
                                        border.color: Qt.rgba(0.04 * root.p, 0.52 * root.p, 1.0 * root.p,
                                                              0.08 + (0.55 - 0.08) * root.p)
                                    }
                                    Text {
                                        id: key
                                        x: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: demo.keyText
                                        textFormat: Text.PlainText
                                        color: Qt.rgba(0, 0, 0, 0.30 + 0.25 * root.p)
                                        font.family: "monospace"
                                        font.pixelSize: 11
                                    }
                                }

                                Row {
                                    spacing: 8
                                    DemoCapsuleLabel {
                                        text: "Save key"
                                        pixelSize: 11
                                        horizontalInset: 12
                                        verticalInset: 6
                                        color: Qt.rgba(0, 0, 0, 0.75 + 0.13 * root.p)
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Saved"
                                        textFormat: Text.PlainText
                                        color: Qt.rgba(0, 0, 0, 0.4)
                                        font.pixelSize: 11
                                        font.weight: Font.Medium
                                        opacity: root.p
                                        visible: opacity > 0
                                    }
                                }
                            }
                        }

                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Your key stays on this computer"
                            textFormat: Text.PlainText
                            color: Qt.rgba(0, 0, 0, 0.35)
                            font.pixelSize: 10
                            font.weight: Font.Medium
                        }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.08)
            }
        }
    }
}
