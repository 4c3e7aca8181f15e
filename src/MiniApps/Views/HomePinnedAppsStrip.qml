import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome

// The ask home's pinned apps: "Pinned", then one row per app in pin order; a row opens its app.
// Nothing at all while no app is pinned.
Column {
    id: strip

    // MiniAppViewData::app maps, in pin order
    property var apps: []
    signal open(string appId)

    visible: apps.length > 0
    spacing: 6

    Text {
        height: 16
        text: "Pinned"
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.secondary
        verticalAlignment: Text.AlignVCenter
    }

    Repeater {
        model: strip.apps
        delegate: IslandButton {
            id: row
            required property var modelData
            width: strip.width
            implicitHeight: 34
            hoverRadius: 0
            tooltip: modelData.name
            onClicked: strip.open(modelData.id)

            Rectangle {
                anchors.fill: parent
                radius: 10
                color: row.hovered ? Qt.rgba(1, 1, 1, 0.1) : IslandStyle.rowFill
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 10
                Item {
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    IslandIcon {
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        name: row.modelData.icon
                        color: Qt.rgba(1, 1, 1, 0.9)
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: Qt.rgba(1, 1, 1, 0.9)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                IslandIcon {
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    name: "chevron.right"
                    color: IslandStyle.secondary
                    opacity: 0.7
                }
            }
        }
    }
}
