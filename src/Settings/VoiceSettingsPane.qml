import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Voice: the language voice input listens for. The rules are VoiceSettingsPaneModel's.
ColumnLayout {
    id: pane

    required property VoiceSettingsPaneModel model

    spacing: 10

    // the rows are the languages offered when the pane is shown
    onVisibleChanged: if (visible) pane.model.reload()
    Component.onCompleted: pane.model.reload()

    Label {
        text: "Speech"
        font.bold: true
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            text: "Speech language"
            Layout.fillWidth: true
        }
        ComboBox {
            objectName: "speechLanguagePicker"
            model: pane.model.optionTitles
            currentIndex: pane.model.selectedIndex
            onActivated: (index) => { pane.model.selectedIndex = index }
            Layout.preferredWidth: 240
        }
    }
    Label {
        Layout.fillWidth: true
        text: pane.model.help
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.7
    }

    Item { Layout.fillHeight: true }
}
