import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.MiniApps.Views
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The mini-app screen: the open app in the web runtime's view, which is made once the runtime is
// ready (its components compiled ahead), in slices after the screen's first frame; until it is
// shown, the app's header over its icon in the page's place, with a quiet progress while the
// runtime starts, or a note of why it cannot run.
Item {
    id: screen

    required property NotchViewModel vm
    readonly property MiniAppHost host: vm.miniAppHost
    readonly property bool hasRuntime: host.runtimeViewUrl.toString().length > 0
    readonly property bool showsRuntime: hasRuntime && runtime.status === Loader.Ready
    readonly property bool starting: host.runtimeStarting || (hasRuntime && !showsRuntime)

    implicitHeight: !host.hasActiveApp ? noApp.implicitHeight
                    : showsRuntime ? runtime.item.implicitHeight
                    : placeholder.implicitHeight

    Text {
        id: noApp
        visible: !screen.host.hasActiveApp
        text: "No app selected"
        textFormat: Text.PlainText
        font: IslandStyle.caption
        color: IslandStyle.secondary
    }

    // the runtime's steps between this screen's frames: its first frame shows the app at once
    MiniAppEngineStartPacer {
        host: screen.host
        active: screen.host.hasActiveApp && screen.host.runtimeStarting
    }

    // The runtime's view is made in slices between the island's frames: the open's own turn makes
    // only this screen, and the island draws the app's header over its icon before the page's view
    // comes.
    Loader {
        id: runtime
        width: parent.width
        asynchronous: true
        active: screen.host.hasActiveApp && screen.hasRuntime
        source: active ? screen.host.runtimeViewUrl : ""

        // A screen whose app closed is on its way out and shows no app again, not even one opened
        // while it still fades: that one is the screen presented for it, and two views of one app
        // would both take its page (the one made last would hold the page's requests).
        Binding on active {
            value: false
            when: !screen.host.hasActiveApp
            restoreMode: Binding.RestoreNone
        }

        Binding { target: runtime.item; property: "app"; value: screen.host.activeApp; when: runtime.status === Loader.Ready }
        Binding { target: runtime.item; property: "host"; value: screen.host; when: runtime.status === Loader.Ready }
        Binding { target: runtime.item; property: "contentHeight"; value: screen.host.miniAppBodyHeight; when: runtime.status === Loader.Ready }
        Binding { target: runtime.item; property: "chromeTitle"; value: screen.host.hasChromeAction ? screen.host.chromeTitle : ""; when: runtime.status === Loader.Ready }
        Binding { target: runtime.item; property: "chromeInteractive"; value: screen.host.chromeInteractive; when: runtime.status === Loader.Ready }
        Binding { target: runtime.item; property: "pinned"; value: screen.host.activeAppPinned; when: runtime.status === Loader.Ready }
        Connections {
            target: runtime.item
            ignoreUnknownSignals: true
            function onChromeActionInvoked() { screen.host.invokeChromeAction() }
            function onTogglePinRequested() { screen.host.toggleMiniAppHomePin(screen.host.activeApp.id) }
            function onUninstallRequested() { screen.host.uninstallMiniApp(screen.host.activeApp.id) }
            function onEscapePressed() { screen.vm.escape() }
        }
    }

    ColumnLayout {
        id: placeholder
        width: parent.width
        visible: screen.host.hasActiveApp && !screen.showsRuntime
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                // as wide as the name, and no wider than what the button and menu leave
                Layout.preferredWidth: Math.min(implicitWidth, screen.width - chromeTitle.implicitWidth - 60)
                text: screen.host.activeApp.name || ""
                textFormat: Text.PlainText
                // as the runtime's view shows it, which takes its place once the page is made
                font: IslandStyle.appTitle
                color: IslandStyle.secondary
                elide: Text.ElideRight
            }
            IslandIcon {
                visible: screen.host.activeAppPinned
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
                name: "pin.fill"
                color: IslandStyle.secondary
            }
            Item { Layout.fillWidth: true }
            Text {
                id: chromeTitle
                visible: screen.host.hasChromeAction
                text: screen.host.chromeTitle
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            MiniAppMoreMenu {
                pinned: screen.host.activeAppPinned
                onTogglePinRequested: screen.host.toggleMiniAppHomePin(screen.host.activeApp.id)
                onUninstallRequested: screen.host.uninstallMiniApp(screen.host.activeApp.id)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: screen.host.miniAppBodyHeight
            radius: 22
            color: Qt.rgba(1, 1, 1, 0.05)

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 6
                IslandIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    name: screen.host.activeApp.icon || "square.grid.2x2"
                    color: IslandStyle.tertiary
                }
                IslandBusySpinner {
                    objectName: "miniAppStarting"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 14
                    Layout.preferredHeight: 14
                    visible: screen.starting && screen.host.runtimeError.length === 0
                    color: IslandStyle.tertiary
                }
                Text {
                    Layout.fillWidth: true
                    visible: !screen.starting || screen.host.runtimeError.length > 0
                    text: screen.host.runtimeError.length > 0
                          ? screen.host.runtimeError
                          : "This app cannot run yet: the part of Brimlet that runs web pages is not installed."
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: IslandStyle.secondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
