import QtQuick
import Brimlet.Agent.Views
import Brimlet.Chrome
import Brimlet.MiniApps.Views
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// What the ask home shows under its field: the mini-apps' live activities, the apps pinned to the
// home, today's tasks, then the controller's status line and its error line.
Column {
    id: group

    required property NotchViewModel vm

    spacing: 8

    ActivityStripModel {
        id: activities
        store: group.vm.miniAppHost.activityStore
    }

    AskActivityStrip {
        width: parent.width
        model: activities
        onOpen: appId => group.vm.miniAppHost.openMiniAppFromActivity(appId)
        onMediaAction: (appId, activityId, action) =>
                       group.vm.miniAppHost.invokeActivityAction(appId, activityId, action)
    }

    HomePinnedAppsStrip {
        width: parent.width
        apps: group.vm.miniAppHost.pinnedHomeApps
        onOpen: appId => group.vm.miniAppHost.openMiniApp(appId)
    }

    HomeUpcomingStrip {
        width: parent.width
        model: group.vm.agentIslands.homeUpcoming
        onSelect: taskId => group.vm.focusTaskFromNotification(taskId)
        onOpenTasks: group.vm.showTasks()
    }

    Text {
        width: parent.width
        visible: group.vm.askPipeline.hasStatus
        text: group.vm.askPipeline.status
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.secondary
        elide: Text.ElideRight
    }

    AskErrorLine {
        width: parent.width
        visible: group.vm.askPipeline.hasError
        text: group.vm.askPipeline.errorMessage
        font: IslandStyle.rowMeta
        maximumLineCount: 2
        elide: Text.ElideRight
        opensSettings: group.vm.askPipeline.errorOpensSettings
        onOpenSettings: group.vm.askPipeline.openSettingsForError()
    }
}
