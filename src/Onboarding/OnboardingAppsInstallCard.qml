import QtQuick
import Brimlet.Chrome

// The island's offer to install the app built in the chat: its icon, name and summary, "Cancel"
// and "Install" (drawn; the scene presses Install itself).
Column {
    id: install

    property bool pressed: false

    spacing: 10

    Text {
        text: "Apps"
        textFormat: Text.PlainText
        font: IslandStyle.sectionTitle
        color: IslandStyle.primary
    }

    Rectangle {
        width: install.width
        height: card.height + 24
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.08)

        Column {
            id: card
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            Row {
                spacing: 10
                Rectangle {
                    width: 34
                    height: 34
                    radius: 9
                    color: Qt.rgba(1, 1, 1, 0.08)
                    IslandIcon {
                        anchors.centerIn: parent
                        width: 17
                        height: 17
                        name: "timer"
                        color: IslandStyle.primary
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Focus Timer"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
            Text {
                width: parent.width
                text: "Deep-work countdown with presets and a weekly session chart."
                textFormat: Text.PlainText
                color: IslandStyle.secondary
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            Item {
                width: parent.width
                height: installButton.height + 4
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: (installButton.height - height) / 2
                    text: "Cancel"
                    textFormat: Text.PlainText
                    color: IslandStyle.secondary
                    font.pixelSize: 13
                }
                DemoCapsuleLabel {
                    id: installButton
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: "Install"
                    textColor: "black"
                    horizontalInset: 14
                    verticalInset: 6
                    color: install.pressed ? Qt.rgba(1, 1, 1, 0.7) : "white"
                    scale: install.pressed ? 0.96 : 1
                }
            }
        }
    }
}
