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

        MiniAppInstallPromptView {
            id: prompt
            visible: screen.host.hasPendingInstall
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            Layout.alignment: Qt.AlignTop
            // the island's room for the screen, which holds the prompt: never the prompt's own
            // height, which is capped by this
            maximumHeight: screen.height
            pending: screen.host.pendingInstall
            onConfirm: screen.host.confirmPendingMiniAppInstall()
            onCancel: screen.host.cancelPendingMiniAppInstall()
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
            helpComponent: Component { MiniAppsHelpContent {} }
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
