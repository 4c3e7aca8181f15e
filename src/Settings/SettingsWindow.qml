import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Brimlet.Chrome
import Brimlet.Settings

// The settings window: one tab per pane, each tab a symbol and a title. Esc closes the window,
// Ctrl+Tab and Ctrl+Shift+Tab move between the tabs, and Return presses the focused button or
// else the pane's default one. The tab bar is one stop of the Tab chain, as on the desktop: the
// selected tab takes the keyboard, and Left and Right choose the tab beside it.
ApplicationWindow {
    id: settingsWindow

    required property SettingsViewModel view

    title: "Settings"
    width: 520
    height: 580

    Component.onCompleted: settingsWindow.view.appeared()

    // A window that opens, or a pane shown by a request or Ctrl+Tab, would leave the keyboard on no
    // control (or on one of the pane just hidden), and what the user types would go nowhere: it
    // goes to the shown pane's first control instead. A tab chosen with the arrows keeps it.
    onActiveChanged: if (active) content.keyboardToPane()

    // the control the keyboard is on keeps its frame when the window is left and taken back
    KeyboardFrameKeeper {
        id: frameKeeper
        window: settingsWindow
    }
    // a picker's open list closes on a press in another of the program's windows (the island,
    // which takes no keyboard when clicked), which this window does not tell it of
    IslandPopupCloser {
        area: settingsWindow.contentItem
    }
    Connections {
        target: settingsWindow.view
        function onPaneIndexChanged() { paneShown.restart() }
        function onKeyboardRequestChanged() { paneShown.restart() }
    }
    // once the stack shows the new pane
    Timer {
        id: paneShown
        interval: 0
        onTriggered: content.keyboardToPane()
    }

    header: TabBar {
        id: tabs
        currentIndex: settingsWindow.view.paneIndex
        onCurrentIndexChanged: settingsWindow.view.paneIndex = currentIndex

        Repeater {
            model: settingsWindow.view.paneTabs
            TabButton {
                id: tab
                required property var modelData
                text: modelData.title
                icon.source: modelData.icon
                icon.width: 16
                icon.height: 16
                icon.color: palette.buttonText
                display: AbstractButton.TextBesideIcon
                focusPolicy: tab.checked ? Qt.StrongFocus : Qt.NoFocus
                Keys.onLeftPressed: tab.selectBeside(false)
                Keys.onRightPressed: tab.selectBeside(true)

                // Selects the tab beside this one and hands it the keyboard.
                function selectBeside(next: bool) {
                    const bar = tab.TabBar.tabBar
                    if (next)
                        bar.incrementCurrentIndex()
                    else
                        bar.decrementCurrentIndex()
                    if (bar.currentItem)
                        bar.currentItem.forceActiveFocus(Qt.TabFocusReason)
                }

                // The selected tab carries the desktop's accent, which a dark palette needs (the
                // style tells it apart by a shade only), and the tab with the keyboard a frame.
                Rectangle {
                    objectName: "selectedTabMark"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 2
                    color: SettingsLook.focusColor
                    visible: tab.checked
                }
                KeyboardFrame {
                    // inside the tab: the tabs touch
                    inset: 3
                    // Ctrl+Tab on a tab hands the keyboard to the next one for no reason the
                    // style counts as the keyboard's: framed all the same, unless clicked
                    shown: tab.activeFocus && tab.focusReason !== Qt.MouseFocusReason
                }
            }
        }
    }

    Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        onActivated: settingsWindow.view.paneIndex = (settingsWindow.view.paneIndex + 1) % tabs.count
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+PgUp"]
        onActivated: settingsWindow.view.paneIndex = (settingsWindow.view.paneIndex + tabs.count - 1) % tabs.count
    }

    FocusScope {
        id: content
        anchors.fill: parent
        focus: true

        // Keys no control took end here.
        Keys.onEscapePressed: settingsWindow.close()
        Keys.onReturnPressed: content.activateDefault()
        Keys.onEnterPressed: content.activateDefault()

        function keyboardToPane() {
            const pane = stack.children[stack.currentIndex]
            // a request names the control the keyboard goes to (the hot-key recorder)
            const requested = settingsWindow.view.keyboardRequest
            if (requested.length > 0 && frameKeeper.giveKeyboardTo(pane, requested)) {
                settingsWindow.view.keyboardRequestDone()
                return
            }
            const focused = settingsWindow.activeFocusItem
            if (focused && focused !== content && focused.visible)
                return
            const first = pane ? pane.nextItemInFocusChain(true) : null
            for (let item = first; item; item = item.parent) {
                if (item === pane) {
                    first.forceActiveFocus(Qt.TabFocusReason)
                    return
                }
            }
        }

        function activateDefault() {
            const focused = settingsWindow.activeFocusItem
            // a push button of any style (the style's Button is no Controls AbstractButton);
            // a switch or a tab with the keyboard leaves Return to the pane's default button
            if (focused instanceof T.Button) {
                if (focused.enabled)
                    focused.clicked()
                return
            }
            const pane = stack.children[stack.currentIndex]
            if (pane && pane.defaultButton && pane.defaultButton.enabled)
                pane.defaultButton.clicked()
        }

        StackLayout {
            id: stack
            anchors.fill: parent
            currentIndex: settingsWindow.view.paneIndex

            ClaudeSettingsPane {
                model: settingsWindow.view.claudePane
            }
            GeneralSettingsPane {
                model: settingsWindow.view.generalPane
            }
            VoiceSettingsPane {
                model: settingsWindow.view.voicePane
            }
            AppsSettingsPane {
                model: settingsWindow.view.appsPane
            }
            UpdatesSettingsPane {
                model: settingsWindow.view.updatesPane
            }
        }
    }
}
