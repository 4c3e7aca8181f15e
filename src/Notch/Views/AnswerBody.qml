import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The answer's body: the thumbnail, the markdown text and the copy button side by side; then the
// card, the error line and the row of source chips.
Column {
    id: body

    required property AnswerScreenModel answerModel
    required property NotchViewModel vm

    spacing: 10

    Row {
        spacing: 10

        AnswerLinkThumb {
            visible: body.answerModel.showsThumbnail
            vm: body.vm
            onOpened: (url) => body.answerModel.openLink(url)
        }

        // the text and the copy button 8 points apart: the width the text is given keeps 28 and 8
        // points free for the button, and a wider gap would push the button past the body's edge
        Row {
            spacing: 8

            AnswerMarkdownText {
                answerModel: body.answerModel
                layoutWidth: body.answerModel.textWidth
                onLinkActivated: (url) => body.answerModel.openLink(url)
            }

            IslandIconButton {
                visible: body.answerModel.copyVisible
                icon: body.answerModel.copyIcon
                iconSize: 14
                hoverColor: IslandStyle.primary
                tooltip: body.answerModel.copyTooltip
                enabled: body.answerModel.copyEnabled
                // "Copied" stays readable while it cannot be pressed again
                opacity: 1
                onClicked: body.answerModel.copy()
            }
        }
    }

    Loader {
        id: cardLoader
        width: parent.width
        active: body.answerModel.hasCard && body.answerModel.cardViewUrl.toString().length > 0
        visible: active
        source: body.answerModel.cardViewUrl
        onLoaded: item.model = Qt.binding(() => body.answerModel.card)

        // the card's height as laid out goes to the island, for the card shown now
        readonly property var measured: ({
            card: body.answerModel.card,
            height: item ? item.implicitHeight : 0
        })
        onMeasuredChanged: body.answerModel.reportCardHeight(measured.height)

        Connections {
            target: cardLoader.item
            ignoreUnknownSignals: true
            function onOpen() { body.answerModel.openCard() }
            function onModelChange(card) { body.answerModel.updateCard(card) }
        }
    }

    AskErrorLine {
        width: parent.width
        visible: body.answerModel.showsError
        text: body.answerModel.errorMessage
        font: IslandStyle.caption
        opensSettings: body.vm.askPipeline.errorOpensSettings
        onOpenSettings: body.vm.askPipeline.openSettingsForError()
    }

    Flickable {
        width: parent.width
        height: chips.implicitHeight
        visible: body.answerModel.chips.length > 0
        contentWidth: chips.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips
            spacing: 6
            Repeater {
                model: body.answerModel.chips
                delegate: SourceChip {
                    required property var modelData
                    label: modelData.label
                    tooltip: modelData.tooltip
                    onClicked: body.answerModel.openLink(modelData.url)
                }
            }
        }
    }
}
