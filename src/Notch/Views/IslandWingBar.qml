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

    IslandWingBarModel {
        id: wings
        viewModel: bar.vm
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
                onClicked: wings.trigger(modelData.action)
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
                onClicked: wings.trigger(modelData.action)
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
