import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The definition card: the word with its phonetics and part of speech, the definition (up to
// four lines) and an example in quotes. A tap opens the source.
CardFrame {
    id: root

    property var card: ({})
    signal open()

    readonly property var d: presenter.display

    tappable: true
    onTapped: root.open()

    WidgetCardPresenter {
        id: presenter
        card: root.card
    }

    ColumnLayout {
        width: parent.width
        spacing: 6

        // One line: the word, then its phonetics, the part of speech at the right edge. The part
        // of speech keeps its room, the word takes what it needs of the rest and the phonetics
        // what is left, each cut short with an ellipsis rather than drawn over another.
        Item {
            id: heading
            Layout.fillWidth: true
            implicitHeight: word.implicitHeight

            readonly property real gap: 8
            readonly property real speechRoom: partOfSpeech.visible
                                               ? partOfSpeech.implicitWidth + gap : 0

            Text {
                id: word
                width: Math.min(implicitWidth, heading.width - heading.speechRoom)
                text: root.d.word
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                elide: Text.ElideRight
            }
            Text {
                x: word.width + heading.gap
                width: Math.max(0, heading.width - x - heading.speechRoom)
                anchors.baseline: word.baseline
                visible: root.d.hasPhonetic && width > 0
                text: root.d.phonetic
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
            }
            Text {
                id: partOfSpeech
                anchors.right: parent.right
                anchors.baseline: word.baseline
                visible: root.d.hasPartOfSpeech
                text: root.d.partOfSpeech
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.tertiary
            }
        }

        Text {
            Layout.fillWidth: true
            text: root.d.definition
            textFormat: Text.PlainText
            font: IslandStyle.rowPreview
            color: IslandStyle.primary
            opacity: 0.9
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }

        Text {
            Layout.fillWidth: true
            visible: root.d.hasExample
            text: root.d.example
            textFormat: Text.PlainText
            font.family: IslandStyle.rowMeta.family
            font.pixelSize: IslandStyle.rowMeta.pixelSize
            font.italic: true
            color: IslandStyle.secondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
