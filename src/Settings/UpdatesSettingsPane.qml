import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Updates: the two automatic switches and a manual check.
ColumnLayout {
    id: pane

    required property SettingsWindowController controller
    readonly property Updater updater: controller.updater

    spacing: 12

    Label {
        text: "Updates"
        font.pixelSize: 20
        font.bold: true
    }
    Switch {
        text: "Automatically check for updates"
        checked: pane.updater.automaticallyChecksForUpdates
        onToggled: pane.updater.automaticallyChecksForUpdates = checked
    }
    Switch {
        text: "Automatically download updates"
        enabled: pane.updater.automaticallyChecksForUpdates
        checked: pane.updater.automaticallyDownloadsUpdates
        onToggled: pane.updater.automaticallyDownloadsUpdates = checked
    }
    RowLayout {
        spacing: 12
        Button {
            text: "Check for Updates…"
            enabled: pane.controller.checkForUpdates.canCheckForUpdates
            onClicked: pane.controller.checkForUpdatesNow()
        }
        Label {
            visible: pane.updater.currentVersion.length > 0
            text: "Version " + pane.updater.currentVersion
            opacity: 0.7
        }
    }
    Label {
        visible: !pane.updater.hasFeed
        text: "No update feed is set up."
        opacity: 0.7
    }

    Item { Layout.fillHeight: true }
}
