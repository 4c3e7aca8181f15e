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

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.alignment: Qt.AlignBaseline
                Layout.maximumWidth: parent.width
                text: root.d.word
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                wrapMode: Text.Wrap
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                visible: root.d.hasPhonetic
                text: root.d.phonetic
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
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
