import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The ask home (listening and thinking): the field, and under it the home group with the
// controller's status and error lines. When the home group is taller than the island can be, the
// screen fills the island and the group scrolls below the field.
Item {
    id: screen

    required property NotchViewModel vm
    required property bool preferFocus
    required property bool fillsHeight

    implicitHeight: column.implicitHeight

    AskInputRowModel {
        id: rowModel
        viewModel: screen.vm
    }

    Component.onCompleted: rowModel.shown()

    Column {
        id: column
        width: parent.width
        spacing: 8

        AskInputRow {
            id: input
            width: parent.width
            rowModel: rowModel
            draft: screen.vm.askDraft
            preferFocus: screen.preferFocus
        }

        Loader {
            width: parent.width
            height: screen.fillsHeight ? screen.height - input.height - column.spacing : implicitHeight
            sourceComponent: screen.fillsHeight ? scrolling : plain
        }
    }

    Component {
        id: plain
        AskHomeGroup { vm: screen.vm }
    }
    Component {
        id: scrolling
        Item {
            ThinScrollChrome {
                id: scroller
                anchors.fill: parent
                autoScrollTrigger: 0
                autoScrollEnabled: false
                pinToTop: true
                AskHomeGroup {
                    vm: screen.vm
                    width: parent.width
                    bottomPadding: 4
                }
            }
            // more of the home (activities, pinned apps, today's tasks) below the island's edge
            ListMoreFade {
                list: scroller
            }
        }
    }
}
