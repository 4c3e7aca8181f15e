import QtQuick
import Brimlet.Agent.Views
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The island's screens and bands as components, for NotchRootView to make as the island shows
// them. A file of its own, loaded once the closed island has drawn its first frame: making the
// root view then compiles none of the screens, the cards or the controls they are made of.
Item {
    id: screens

    // the root view that shows them; set by it once this file is loaded, before any is made
    property NotchRootView host: null
    readonly property NotchViewModel vm: host ? host.vm : null
    readonly property NotchRootModel rootModel: host ? host.islandModel : null
    readonly property AnswerScreenModel answerModel: host ? host.answerModel : null

    visible: false

    function component(screen) {
        switch (screen) {
        // one screen for both (the model keeps it across a quiet switch between them)
        case IslandState.Listening:
        case IslandState.Thinking:
            return askHome
        case IslandState.Answering:
            return answer
        case IslandState.History:
            return history
        case IslandState.Tasks:
            return tasks
        case IslandState.Calendar:
            return calendar
        case IslandState.Proposals:
            return proposals
        case IslandState.Apps:
            return apps
        case IslandState.MiniApp:
            return miniApp
        default:
            return null
        }
    }

    function band(chromeBand) {
        switch (chromeBand) {
        case NotchRootModel.WingBar:
            return wingBar
        case NotchRootModel.CollapseTap:
            return collapseTap
        default:
            return null
        }
    }

    // what the first open shows, made once while the island is closed (NotchRootView); and the
    // answer screen, which the first answer's first words would otherwise wait for. That one is
    // made four times: the script engine compiles a binding to machine code once it has run a
    // few times, and the first answer would otherwise wait for that too.
    property Component rehearsal: Component {
        Column {
            AskHomeScreen {
                width: parent.width
                vm: screens.vm
                preferFocus: false
                fillsHeight: false
            }
            Repeater {
                model: 4
                AnswerScreen {
                    width: parent.width
                    vm: screens.vm
                    answerModel: screens.answerModel
                    preferFocus: false
                }
            }
            IslandWingBar {
                width: parent.width
                height: screens.rootModel.bandHeight
                vm: screens.vm
                notchGap: screens.rootModel.notchGapWidth
            }
        }
    }

    Component {
        id: askHome
        // also made ahead, hidden, while an answer is shown: its rules are its own, not the
        // presented screen's
        AskHomeScreen {
            vm: screens.vm
            preferFocus: screens.rootModel.askHomePrefersFocus
            fillsHeight: screens.rootModel.askHomeFillsHeight
        }
    }
    Component {
        id: answer
        AnswerScreen {
            vm: screens.vm
            answerModel: screens.answerModel
            preferFocus: screens.rootModel.preferAskFocus
        }
    }
    Component {
        id: history
        HistoryScreen {
            vm: screens.vm
        }
    }
    Component {
        id: tasks
        TasksIslandView {
            model: screens.vm.agentIslands.tasksModel
        }
    }
    Component {
        id: calendar
        CalendarIslandView {
            model: screens.vm.agentIslands.calendarModel
        }
    }
    Component {
        id: proposals
        ProposalConfirmView {
            draft: screens.vm.agentIslands.proposalDraft
            tasks: screens.vm.agentIslands.taskStore
            statusText: screens.vm.askPipeline.status
            errorText: screens.vm.askPipeline.errorMessage
            onConfirm: screens.vm.askPipeline.confirmProposals()
            onCancel: screens.vm.cancelProposals()
        }
    }
    Component {
        id: apps
        AppsScreen {
            vm: screens.vm
        }
    }
    Component {
        id: miniApp
        MiniAppScreen {
            vm: screens.vm
        }
    }
    Component {
        id: wingBar
        IslandWingBar {
            vm: screens.vm
            notchGap: screens.rootModel.notchGapWidth
            rootModel: screens.rootModel
        }
    }
    Component {
        id: collapseTap
        Item {
            MouseArea {
                anchors.horizontalCenter: parent.horizontalCenter
                width: screens.rootModel.notchGapWidth
                height: parent.height
                onClicked: screens.vm.collapse()
            }
        }
    }
}
