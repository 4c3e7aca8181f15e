import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The answer screen: the question, the answer streaming in as markdown beside its thumbnail and
// copy button, the card, the error line, the source chips, and the follow-up field. The body keeps
// its natural height, or, when the answer is taller than the island may be, scrolls and follows
// the streamed text (unless the pointer rests on it).
Item {
    id: screen

    required property NotchViewModel vm
    required property AnswerScreenModel answerModel
    required property bool preferFocus

    implicitHeight: layout.implicitHeight

    AskInputRowModel {
        id: followUpModel
        viewModel: screen.vm
        followUp: true
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 24
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: screen.answerModel.question
                textFormat: Text.PlainText
                font: IslandStyle.question
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                visible: screen.answerModel.showsStatus
                text: screen.answerModel.status
                textFormat: Text.PlainText
                font: IslandStyle.caption2
                color: IslandStyle.secondary
                elide: Text.ElideRight
                Layout.maximumWidth: 180
            }
            IslandBusySpinner {
                visible: screen.answerModel.streaming
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: screen.answerModel.needsScroll
            Layout.preferredHeight: screen.answerModel.needsScroll ? -1 : implicitHeight
            sourceComponent: screen.answerModel.needsScroll ? scrollingBody : plainBody
        }

        AskInputRow {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.preferredHeight: implicitHeight
            rowModel: followUpModel
            draft: screen.vm.askDraft
            preferFocus: screen.preferFocus
        }
    }

    Component {
        id: plainBody
        AnswerBody {
            answerModel: screen.answerModel
            vm: screen.vm
        }
    }

    Component {
        id: scrollingBody
        ThinScrollChrome {
            id: scroller
            autoScrollTrigger: screen.answerModel.scrollTrigger
            autoScrollEnabled: screen.answerModel.autoScrollEnabled
            pinToTop: false

            Binding {
                target: screen.answerModel
                property: "followingEnd"
                value: scroller.followsBottom
            }

            HoverHandler {
                onHoveredChanged: screen.answerModel.hoveringAnswer = hovered
            }

            AnswerBody {
                width: parent.width
                answerModel: screen.answerModel
                vm: screen.vm
            }
        }
    }
}
