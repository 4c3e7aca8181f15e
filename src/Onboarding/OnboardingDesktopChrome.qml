import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The mock desktop every demo scene plays on: the wallpaper, a thin menu bar with Wi-Fi, battery
// and clock at its right end, the scene's own content on top, and, for the island scene, the
// floating hint of the hot key near the bottom. The scene hands in the hint's animated opacity,
// scale and offset.
Item {
    id: desktop

    property bool showKeyHint: false
    property real keyHintOpacity: 0
    property real keyHintScale: 1
    property real keyHintOffset: 0
    property var keyHintKeys: ["Alt", "Space"]
    property bool clipCorners: true
    property string clockText
    readonly property real menuBarHeight: 22
    readonly property real cornerRadius: clipCorners && !OnboardingDemoSwitches.preferSquareChrome ? 28 : 0
    default property alias content: contentArea.data

    readonly property color itemColor: Qt.rgba(0, 0, 0, 0.55)

    DemoDesktopBackdrop {
        anchors.fill: parent
        cornerRadius: desktop.cornerRadius
        menuBarHeight: desktop.menuBarHeight
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 14
        height: desktop.menuBarHeight
        spacing: 8

        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "wifi"
            color: desktop.itemColor
        }
        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 12
            name: "battery.75"
            color: desktop.itemColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: desktop.clockText
            textFormat: Text.PlainText
            color: desktop.itemColor
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    // the key hint's layer, only for the scenes that show it; it never takes clicks
    Item {
        anchors.fill: parent
        visible: desktop.showKeyHint
        enabled: false

        Item {
            anchors.fill: parent
            opacity: desktop.keyHintOpacity
            visible: opacity > 0
            transform: Scale {
                origin.x: desktop.width / 2
                origin.y: desktop.height / 2
                xScale: desktop.keyHintScale
                yScale: desktop.keyHintScale
            }

            Item {
                id: hint
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height - 28 - height + desktop.keyHintOffset
                width: keys.implicitWidth + 24
                height: keys.implicitHeight + 14

                DemoShadow {
                    anchors.fill: parent
                    anchors.margins: -reach
                    cornerRadius: hint.height / 2
                    blurRadius: 8
                    offsetY: 2
                    color: Qt.rgba(0, 0, 0, 0.08)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.78)
                }
                Row {
                    id: keys
                    anchors.centerIn: parent
                    spacing: 6
                    Repeater {
                        model: desktop.keyHintKeys
                        Text {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            color: Qt.rgba(0, 0, 0, 0.48)
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
