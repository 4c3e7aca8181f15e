import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Brimlet.Chrome
import Brimlet.MiniApps.Runtime
import Brimlet.MiniApps.Views

// The island's mini-app screen: the app's name (with its pin when pinned to Home), the button
// its page may place in the chrome and the app's menu above the app's page, which is exactly
// `contentHeight` tall with rounded corners. Set by the island's root view.
Column {
    id: screen

    // The active app as the island lists it: "id", "name", "folder", "entry", "permissions"...
    property var app: ({})
    // The island as the page's bridge reaches it (an object implementing RavloHandling).
    property QtObject host: null
    property real contentHeight: 160
    property string chromeTitle: ""
    property bool chromeInteractive: false
    property bool pinned: false

    signal chromeActionInvoked()
    signal togglePinRequested()
    signal uninstallRequested()
    // Esc while the page has the keyboard: the island's, which the web engine keeps from the
    // window's shortcut
    signal escapePressed()

    readonly property real cornerRadius: 22

    spacing: 6

    Item {
        id: header
        width: screen.width
        height: 28

        Row {
            id: nameGroup
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            width: Math.min(implicitWidth, header.width - trailing.width - 8)

            Text {
                id: name
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth,
                                header.width - trailing.width - 8 - (pin.visible ? pin.width + 5 : 0))
                text: screen.app.name || ""
                textFormat: Text.PlainText
                font: IslandStyle.appTitle
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            IslandIcon {
                id: pin
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.pinned
                width: 9
                height: 9
                name: "pin.fill"
                color: IslandStyle.secondary

                HoverHandler { id: pinHover }
                IslandToolTip {
                    visible: pinHover.hovered
                    text: "Pinned to Home"
                }
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            IslandButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.chromeTitle.length > 0 && screen.chromeInteractive
                width: chromeButtonText.implicitWidth + 12
                height: 24
                hoverRadius: 6
                onClicked: screen.chromeActionInvoked()

                Text {
                    id: chromeButtonText
                    anchors.centerIn: parent
                    text: screen.chromeTitle
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.chromeTitle.length > 0 && !screen.chromeInteractive
                text: screen.chromeTitle
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                maximumLineCount: 1
            }

            MiniAppMoreMenu {
                anchors.verticalCenter: parent.verticalCenter
                pinned: screen.pinned
                onTogglePinRequested: screen.togglePinRequested()
                onUninstallRequested: screen.uninstallRequested()
            }
        }
    }

    Item {
        id: area
        width: screen.width
        height: screen.contentHeight
        // where a keyboard that opened the app lands: on its page, not on its menu
        readonly property string keyboardLanding: "miniAppPage"

        MiniAppWebViewSlot {
            id: slot
            anchors.fill: parent
            app: screen.app
            host: screen.host
            onEscapePressed: screen.escapePressed()
            // Rounded where the scene is drawn with a GPU; the software scene has no masks.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: slot.width
                    height: slot.height
                    radius: screen.cornerRadius
                }
            }
        }

        // A page that never loaded or whose renderer ended: the island goes on, the user may try
        // again.
        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 10
            visible: slot.page !== null && slot.page.problem.length > 0

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: slot.page ? slot.page.problem : ""
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
            }

            IslandButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: reloadText.implicitWidth + 20
                height: 26
                hoverRadius: 7
                onClicked: slot.page.reload()

                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: IslandStyle.rowFill
                }
                Text {
                    id: reloadText
                    anchors.centerIn: parent
                    text: "Reload"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.primary
                }
            }
        }
    }
}
