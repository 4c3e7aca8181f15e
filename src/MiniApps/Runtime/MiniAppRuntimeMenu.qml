import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The app's menu in the mini-app screen's header: pin or unpin on Home, and delete.
IslandIconButton {
    id: button

    property var app: ({})
    property bool pinned: false
    signal togglePin()
    signal uninstall()

    icon: "ellipsis"
    iconSize: 14
    tooltip: "More"
    onClicked: menu.popup(button, 0, button.height)

    Menu {
        id: menu
        padding: 4
        implicitWidth: 170
        background: Rectangle {
            color: "#2c2c30"
            radius: 8
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        delegate: MenuItem {
            id: item
            implicitHeight: 26
            contentItem: Text {
                leftPadding: 8
                text: item.text
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: item.action && item.action.destructive ? IslandStyle.red : IslandStyle.primary
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 5
                color: item.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
            }
        }

        Action {
            text: button.pinned ? "Unpin from Home" : "Pin to Home"
            onTriggered: button.togglePin()
        }
        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
        }
        Action {
            readonly property bool destructive: true
            text: "Delete"
            onTriggered: button.uninstall()
        }
    }
}
