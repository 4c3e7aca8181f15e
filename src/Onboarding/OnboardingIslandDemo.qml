import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The first page's scene: the closed island, the hot key's hint, the island opening to its wing
// bar and ask field with a blinking caret, and closing again.
Item {
    id: root

    // false: the scene's clock is moved by its owner (recording, tests) instead of real time
    property bool live: true
    property var keyHintKeys: ["Alt", "Space"]
    readonly property OnboardingIslandDemoModel scene: demo
    // the desktop's clock shows the current time, not the recordings' fixed moment
    property bool showsCurrentTime: false

    OnboardingIslandDemoModel {
        id: demo
        showsCurrentTime: root.showsCurrentTime
    }

    Component.onCompleted: live ? demo.play() : demo.start()
    Component.onDestruction: demo.stop()

    OnboardingDesktopChrome {
        anchors.fill: parent
        clockText: demo.clockText
        showKeyHint: true
        keyHintOpacity: demo.keyHintOpacity
        keyHintScale: demo.keyHintScale
        keyHintOffset: demo.keyHintOffset
        keyHintKeys: root.keyHintKeys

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

            Column {
                x: demo.topRadius
                width: island.width - 2 * demo.topRadius
                opacity: demo.chromeOpacity
                visible: opacity > 0
                Accessible.ignored: true

                Item {
                    width: parent.width
                    height: demo.notchBand
                    DemoIconPair {
                        x: demo.askInset
                        anchors.verticalCenter: parent.verticalCenter
                        first: "checklist"
                        second: "calendar"
                    }
                    DemoIconPair {
                        anchors.right: parent.right
                        anchors.rightMargin: demo.askInset
                        anchors.verticalCenter: parent.verticalCenter
                        first: "clock"
                        second: "square.grid.2x2"
                    }
                }
                DemoAskField {
                    x: demo.askInset
                    width: parent.width - 2 * demo.askInset
                    caretOpacity: demo.caretOn ? 0.8 : 0
                }
            }
        }
    }
}
