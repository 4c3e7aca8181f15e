import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome

// One app of the apps list: the drag handle, the app's icon, name, pin mark and version (the
// whole middle opens the app) and its menu.
Rectangle {
    id: row

    property var app: ({})
    // the part of the list in sight, which the row's menu keeps inside
    property Item listArea: null
    // the keyboard handed to the list for this app lands on this row
    readonly property string keyboardLanding: app.id || ""
    signal open()
    signal togglePin()
    signal uninstall()

    implicitHeight: Math.max(52, content.implicitHeight + 2 * content.anchors.topMargin)
    radius: 12
    color: IslandStyle.appsRowFill

    // The row's parts sit centred in it; the middle takes its whole height, less a few points,
    // so that the keyboard's frame round it clears the name and the version.
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 8

        IslandIcon {
            Layout.preferredWidth: 16
            Layout.preferredHeight: 28
            name: "line.3.horizontal"
            color: Qt.rgba(IslandStyle.secondary.r, IslandStyle.secondary.g,
                           IslandStyle.secondary.b, IslandStyle.secondary.a * 0.7)
        }

        IslandButton {
            Layout.fillWidth: true
            Layout.fillHeight: true
            hoverRadius: 0
            onClicked: row.open()

            RowLayout {
                anchors.fill: parent
                spacing: 10

                MiniAppIconTile {
                    icon: row.app.icon || "square.grid.2x2"
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    // the name as wide as it asks, and no wider than the pin mark leaves; laid
                    // out by the row, so that its width never follows the row's own
                    RowLayout {
                        id: nameRow
                        Layout.fillWidth: true
                        // the column takes the width it is given; the name does not ask for more
                        Layout.preferredWidth: 1
                        spacing: 5
                        Text {
                            id: name
                            Layout.fillWidth: true
                            // whole pixels, as the row lays them out: a name given a fraction
                            // less than it asks would be cut short
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            text: row.app.name || ""
                            textFormat: Text.PlainText
                            font: IslandStyle.rowTitle
                            color: IslandStyle.primary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Item {
                            visible: row.app.pinned === true
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            IslandIcon {
                                anchors.fill: parent
                                name: "pin.fill"
                                color: IslandStyle.secondary
                            }
                            HoverHandler { id: pinHover }
                            IslandToolTip {
                                visible: pinHover.hovered
                                text: "Pinned to Home"
                            }
                        }
                    }
                    Text {
                        text: "v" + (row.app.version || "")
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: IslandStyle.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }

        MiniAppMoreMenu {
            appRow: row
            appList: row.listArea
            pinned: row.app.pinned === true
            onTogglePinRequested: row.togglePin()
            onUninstallRequested: row.uninstall()
        }
    }
}
