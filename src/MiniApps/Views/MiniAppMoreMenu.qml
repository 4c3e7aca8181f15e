import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// An app's menu behind an ellipsis: pin it to the ask home or unpin it, and delete it (at once,
// without asking).
IslandIconButton {
    id: button

    property bool pinned: false
    // the row the button sits in, which its menu leaves in sight
    property Item appRow: null
    // the part of the list in sight, which its menu keeps inside (clear of the list's header)
    property Item appList: null
    signal togglePinRequested()
    signal uninstallRequested()

    implicitWidth: 28
    implicitHeight: 28
    icon: "ellipsis"
    iconSize: 13
    color: IslandStyle.secondary
    hoverColor: IslandStyle.primary
    tooltip: "More"

    // the menu is made when it is asked for: a list of many rows makes none
    onClicked: {
        const menu = menuComponent.createObject(button)
        // opened from the keyboard, the keyboard comes back to the button when it closes
        const fromKeyboard = button.activeFocus
        menu.closed.connect(() => {
            if (fromKeyboard && button)
                button.forceActiveFocus(Qt.PopupFocusReason)
            menu.destroy()
        })
        // leftwards from the button, under its row or above it, inside the list: the window
        // shows and takes clicks only inside the island's outline
        menu.contentItem.forceLayout()
        const placed = IslandPopups.menuRectBeside(button, button.appRow, button.appList,
                                                   menu.implicitWidth, menu.implicitHeight)
        menu.x = placed.x
        menu.y = placed.y
        menu.width = placed.width
        menu.height = placed.height
        menu.open()
    }

    Component {
        id: menuComponent
        Menu {
            id: menu
            padding: 4
            background: Rectangle {
                implicitWidth: 170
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
                    color: item.action && item.action.objectName === "delete" ? IslandStyle.red
                                                                             : IslandStyle.primary
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 5
                    color: item.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                }
            }

            Action {
                text: button.pinned ? "Unpin from Home" : "Pin to Home"
                onTriggered: button.togglePinRequested()
            }
            IslandMenuSeparator {}
            Action {
                objectName: "delete"
                text: "Delete"
                onTriggered: button.uninstallRequested()
            }
        }
    }
}
