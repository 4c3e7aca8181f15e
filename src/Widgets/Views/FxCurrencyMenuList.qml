import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The list of an FX card's currency menu: the codes, the one in force ticked, dropped down inside
// the island (as tall as the island leaves room for, then scrolling), opened on the code in force.
Menu {
    id: menu

    // the menu button it drops from: the code in force, the codes, where the pick goes
    required property FxCurrencyMenu button

    objectName: "currencyMenu"
    padding: 4
    implicitWidth: 96
    background: Rectangle {
        color: "#2c2c30"
        radius: 8
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: ListView {
        id: list
        implicitHeight: contentHeight
        model: menu.contentModel
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    onAboutToShow: {
        list.forceLayout()
        const placed = IslandPopups.menuRect(button, implicitWidth,
                                             list.contentHeight + topPadding + bottomPadding)
        x = placed.x
        y = placed.y
        height = placed.height
    }
    onOpened: list.positionViewAtIndex(Math.max(0, button.codes.indexOf(button.code)),
                                       ListView.Center)

    Repeater {
        model: button.codes
        delegate: MenuItem {
            id: item
            required property string modelData
            implicitHeight: 24
            contentItem: Row {
                leftPadding: 6
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: IslandStyle.primary
                }
                IslandIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: item.modelData === button.code
                    width: 10
                    height: 10
                    name: "checkmark"
                    color: IslandStyle.primary
                }
            }
            background: Rectangle {
                radius: 5
                color: item.highlighted ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
            }
            onTriggered: button.picked(item.modelData)
        }
    }
}
