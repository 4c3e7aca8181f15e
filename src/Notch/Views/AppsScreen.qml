import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.MiniApps.Views
import Brimlet.Notch.Controller

// The apps screen: the installed apps with the status line under them, or, while a proposed
// package waits for the user's decision, the install prompt in their place.
Item {
    id: screen

    required property NotchViewModel vm
    readonly property MiniAppHost host: vm.miniAppHost

    implicitHeight: host.hasPendingInstall ? prompt.implicitHeight
                    : list.implicitHeight + (status.visible ? layout.spacing + status.implicitHeight : 0)

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        // A stand-in until the install prompt of its own: what is proposed, Cancel and Install.
        Rectangle {
            id: prompt
            visible: screen.host.hasPendingInstall
            Layout.fillWidth: true
            implicitHeight: promptColumn.implicitHeight + 24
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.08)

            ColumnLayout {
                id: promptColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                RowLayout {
                    spacing: 10
                    MiniAppIconTile {
                        implicitWidth: 34
                        implicitHeight: 34
                        radius: 9
                        icon: screen.host.pendingInstall.icon || "square.grid.2x2"
                        iconSize: 16
                    }
                    Text {
                        Layout.fillWidth: true
                        text: screen.host.pendingInstall.name || ""
                        textFormat: Text.PlainText
                        font: IslandStyle.mediaSubtitle
                        color: IslandStyle.primary
                        elide: Text.ElideRight
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: screen.host.pendingInstall.summary || ""
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: IslandStyle.secondary
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    IslandButton {
                        implicitWidth: cancelLabel.implicitWidth + 16
                        implicitHeight: 28
                        onClicked: screen.host.cancelPendingMiniAppInstall()
                        Text {
                            id: cancelLabel
                            anchors.centerIn: parent
                            text: "Cancel"
                            textFormat: Text.PlainText
                            font: IslandStyle.rowPreview
                            color: IslandStyle.secondary
                        }
                    }
                    Item { Layout.fillWidth: true }
                    IslandButton {
                        implicitWidth: installLabel.implicitWidth + 24
                        implicitHeight: 28
                        onClicked: screen.host.confirmPendingMiniAppInstall()
                        Rectangle {
                            anchors.fill: parent
                            radius: 14
                            color: IslandStyle.link
                        }
                        Text {
                            id: installLabel
                            anchors.centerIn: parent
                            text: "Install"
                            textFormat: Text.PlainText
                            font: IslandStyle.rowTitle
                            color: IslandStyle.primary
                        }
                    }
                }
            }
        }

        MiniAppsListView {
            id: list
            visible: !screen.host.hasPendingInstall
            Layout.fillWidth: true
            Layout.fillHeight: true
            apps: screen.host.miniApps
            pinnedIds: screen.host.pinnedIds
            onOpen: appId => screen.host.openMiniApp(appId)
            onUninstall: appId => screen.host.uninstallMiniApp(appId)
            onTogglePin: appId => screen.host.toggleMiniAppHomePin(appId)
            onReorder: ids => screen.host.saveOrder(ids)
        }

        Text {
            id: status
            visible: !screen.host.hasPendingInstall && screen.host.hasMiniAppsStatus
            Layout.fillWidth: true
            text: screen.host.miniAppsStatus
            textFormat: Text.PlainText
            font: IslandStyle.caption
            color: IslandStyle.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
