import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// An FX card's currency menu: the code in force on a rounded field fill with a small chevron;
// the list of codes drops down inside the island (as tall as the island leaves room for, then
// scrolling), opened on the code in force, which is ticked. The codes' rows are made when the
// menu first opens: a card lists up to 160 codes in each of its two menus, and making them all
// with the card kept its first frame waiting.
Item {
    id: menuButton

    property string code
    property var codes: []
    property bool listed: false
    signal picked(string code)

    implicitWidth: 72
    implicitHeight: label.implicitHeight + 14
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: IslandStyle.fieldFill
    }

    Row {
        id: label
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: menuButton.code
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: IslandStyle.primary
        }
        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            name: "chevron.down"
            color: IslandStyle.secondary
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            menuButton.listed = true
            menu.open()
        }
    }

    Menu {
        id: menu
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
            const placed = IslandPopups.menuRect(menuButton, implicitWidth,
                                                 list.contentHeight + topPadding + bottomPadding)
            x = placed.x
            y = placed.y
            height = placed.height
        }
        onOpened: list.positionViewAtIndex(Math.max(0, menuButton.codes.indexOf(menuButton.code)),
                                           ListView.Center)

        Repeater {
            model: menuButton.listed ? menuButton.codes : []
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
                        visible: item.modelData === menuButton.code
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
                onTriggered: menuButton.picked(item.modelData)
            }
        }
    }
}
