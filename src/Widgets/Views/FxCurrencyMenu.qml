import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// An FX card's currency menu: the code in force on a rounded field fill with a small chevron;
// the list of codes drops down, the one in force ticked.
Item {
    id: menuButton

    property string code
    property var codes: []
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
        onClicked: menu.open()
    }

    Menu {
        id: menu
        y: menuButton.height + 2
        padding: 4
        implicitWidth: 96
        implicitHeight: Math.min(contentHeight + 8, 260)
        background: Rectangle {
            color: "#2c2c30"
            radius: 8
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }

        Repeater {
            model: menuButton.codes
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
