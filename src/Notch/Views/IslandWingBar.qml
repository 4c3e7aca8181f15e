import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The navigation band beside the notch: the left wing hugs the left edge, the right wing the
// right edge, and the notch-wide gap between them closes the island.
Item {
    id: bar

    required property NotchViewModel vm
    required property real notchGap

    IslandWingBarModel {
        id: wings
        viewModel: bar.vm
    }

    // Runs a wing item's action. The wing's icons open a screen (tasks, calendar, history,
    // apps) and go with the wing they were in, so one pressed from the keyboard would leave the
    // keyboard on nothing: it lands on the new screen's first control instead, as Tab would put
    // it there.
    function trigger(action, fromKeyboard, opensScreen) {
        wings.trigger(action)
        if (fromKeyboard && opensScreen)
            keyboardIntoScreen.restart()
    }

    // The new screen is made and takes input within a few frames: until then the window's first
    // Tab stop is the wing's own back button. A screen with no control of its own (an empty
    // history) gives the keyboard to that button once the screen has had its time.
    Timer {
        id: keyboardIntoScreen

        readonly property int mostTries: 20
        property int tries: 0

        interval: 16
        repeat: true
        onRunningChanged: {
            if (running)
                tries = 0
        }
        onTriggered: {
            tries += 1
            const window = bar.Window.window
            const focused = bar.Window.activeFocusItem
            // something took the keyboard meanwhile (a click, the screen itself)
            if (!window || (focused && focused.activeFocusOnTab && focused.visible)) {
                stop()
                return
            }
            let stopAt = PopupFocus.firstTabStop(bar, bar)
            if (!stopAt && tries >= mostTries)
                stopAt = PopupFocus.firstTabStop(bar, null)
            if (stopAt || tries >= mostTries)
                stop()
            if (stopAt)
                stopAt.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    component WingItem: Loader {
        required property var modelData
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        sourceComponent: modelData.kind === "back" ? backButton
                         : modelData.kind === "icon" ? iconButton : spinner

        Component {
            id: backButton
            WingBackButton {
                title: modelData.title
                tooltip: modelData.tooltip
                enabled: modelData.enabled
                onClicked: bar.trigger(modelData.action, activeFocus, false)
            }
        }
        Component {
            id: iconButton
            IslandIconButton {
                width: 32
                height: 32
                icon: modelData.icon
                iconSize: 17
                hoverColor: IslandStyle.primary
                tooltip: modelData.tooltip
                enabled: modelData.enabled
                onClicked: bar.trigger(modelData.action, activeFocus, true)
            }
        }
        Component {
            id: spinner
            Item {
                width: 32
                height: 32
                IslandBusySpinner {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                }
            }
        }
    }

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: wings.left
            delegate: WingItem {}
        }
    }

    MouseArea {
        anchors.horizontalCenter: parent.horizontalCenter
        width: bar.notchGap
        height: parent.height
        onClicked: wings.collapse()
    }

    Row {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: wings.right
            delegate: WingItem {}
        }
    }
}
