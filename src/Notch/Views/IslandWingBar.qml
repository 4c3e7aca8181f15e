import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The navigation band beside the notch: the left wing hugs the left edge, the right wing the
// right edge, and the notch-wide gap between them closes the island. A wing's button that opens
// a screen goes with the wing it was in; pressed from the keyboard, the root view hands the
// keyboard to the new screen.
Item {
    id: bar

    required property NotchViewModel vm
    required property real notchGap
    // the root view's rules, which make ahead the screen of the button the user aims at
    property NotchRootModel rootModel: null

    IslandWingBarModel {
        id: wings
        viewModel: bar.vm
        rootModel: bar.rootModel
    }

    // a button changed in place is bound to its new values, not made again
    component WingItem: Loader {
        required property var wingButton
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        sourceComponent: wingButton.kind === "back" ? backButton
                         : wingButton.kind === "icon" ? iconButton : spinner

        Component {
            id: backButton
            WingBackButton {
                title: wingButton.title
                tooltip: wingButton.tooltip
                enabled: wingButton.enabled
                onClicked: wings.trigger(wingButton.action)
                onAimedAtChanged: if (aimedAt) wings.aim(wingButton.action)
            }
        }
        Component {
            id: iconButton
            IslandIconButton {
                width: 32
                height: 32
                icon: wingButton.icon
                iconSize: 17
                hoverColor: IslandStyle.primary
                tooltip: wingButton.tooltip
                enabled: wingButton.enabled
                onClicked: wings.trigger(wingButton.action)
                onAimedAtChanged: if (aimedAt) wings.aim(wingButton.action)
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
            model: wings.leftWing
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
            model: wings.rightWing
            delegate: WingItem {}
        }
    }
}
