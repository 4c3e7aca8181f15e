import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Settings

// Claude: the API key, the model and web search. The rules are ClaudeSettingsPaneModel's.
ColumnLayout {
    id: pane

    required property ClaudeSettingsPaneModel model

    spacing: 10

    // the field shows the stored key each time the pane is shown
    onVisibleChanged: if (visible) pane.model.reload()
    Component.onCompleted: if (visible) pane.model.reload()

    Label {
        text: "API"
        font.bold: true
    }
    Label {
        text: "API key"
        opacity: 0.8
    }
    TextField {
        id: keyField
        objectName: "apiKeyField"
        Layout.fillWidth: true
        echoMode: TextInput.Password
        text: pane.model.apiKey
        onTextEdited: pane.model.apiKey = text
    }
    RowLayout {
        Layout.fillWidth: true
        Button {
            objectName: "saveKeyButton"
            text: "Save key"
            onClicked: pane.model.save()
        }
        Label {
            visible: pane.model.saved
            text: pane.model.savedText
            textFormat: Text.PlainText
            opacity: 0.7
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        Item {
            visible: !pane.model.saved
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        Button {
            text: "Get API key…"
            onClicked: pane.model.openApiKeysPage()
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: pane.model.getKeyTooltip
        }
    }
    Label {
        Layout.fillWidth: true
        text: pane.model.hint
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        opacity: 0.7
    }

    Label {
        Layout.topMargin: 12
        text: "Model"
        font.bold: true
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            text: "Model"
            Layout.fillWidth: true
        }
        ComboBox {
            objectName: "modelPicker"
            model: pane.model.modelLabels
            currentIndex: pane.model.modelIndex
            onActivated: (index) => { pane.model.modelIndex = index }
            Layout.preferredWidth: 200
        }
    }
    Switch {
        objectName: "webSearchSwitch"
        text: "Web search and source links"
        checked: pane.model.webSearch
        onToggled: pane.model.webSearch = checked
    }

    Item { Layout.fillHeight: true }
}
