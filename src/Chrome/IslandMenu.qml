import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// A context menu of the island: dark, with destructive items in red. `items` is a list of
// {title, action}; choosing one reports its action.
Menu {
    id: menu

    property var items: []
    signal triggered(int action)

    padding: 4
    implicitWidth: 160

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
            color: IslandStyle.red
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        }
    }

    Instantiator {
        model: menu.items
        delegate: Action {
            required property var modelData
            text: modelData.title
            onTriggered: menu.triggered(modelData.action)
        }
        onObjectAdded: (index, object) => menu.insertAction(index, object)
        onObjectRemoved: (index, object) => menu.removeAction(object)
    }
}
