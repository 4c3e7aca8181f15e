import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome

// How new apps arrive, shown from the apps list's "Add an app": Claude Desktop makes one, the
// island asks before installing it. Text only; it keeps its width and the same dark look
// whatever the desktop's theme.
Rectangle {
    id: card

    readonly property real cardWidth: 300
    readonly property real padding: 14

    implicitWidth: cardWidth
    implicitHeight: column.implicitHeight + 2 * padding
    color: Qt.rgba(0.11, 0.11, 0.118, 1)

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.cardWidth - 2 * card.padding
        spacing: 10

        Text {
            Layout.fillWidth: true
            text: "Add an app from Claude"
            textFormat: Text.PlainText
            font: IslandStyle.sectionTitle
            color: "white"
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: "Open Claude Desktop and ask it to create an app for Brimlet."
            textFormat: Text.PlainText
            font: IslandStyle.rowPreview
            color: Qt.rgba(1, 1, 1, 0.92)
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 6

            Text {
                Layout.fillWidth: true
                text: "Troubleshooting"
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: Qt.rgba(1, 1, 1, 0.45)
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "Use the Claude desktop app — not claude.ai in the browser."
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: Qt.rgba(1, 1, 1, 0.55)
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "First time: Settings → Apps → Connect Claude Desktop."
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: Qt.rgba(1, 1, 1, 0.55)
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: "When Claude is ready, come back here and tap Install."
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: Qt.rgba(1, 1, 1, 0.55)
                wrapMode: Text.Wrap
            }
        }
    }
}
