import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The microphone, the growing field and the send button in one rounded capsule: the ask home's
// field, or the answer screen's follow-up field. The field edits and sends the island's draft.
Rectangle {
    id: row

    required property AskInputRowModel rowModel
    required property AskDraft draft
    property bool preferFocus: false
    readonly property alias field: field

    // the buttons sit on the centre line, or on the bottom edge once the field has grown
    function buttonY(buttonHeight) {
        return rowModel.bottomAligned
                ? (height + field.height) / 2 - rowModel.buttonBottomPadding - buttonHeight
                : (height - buttonHeight) / 2
    }

    implicitHeight: rowModel.rowHeight
    radius: 12
    color: IslandStyle.fieldFill
    opacity: rowModel.rowOpacity

    IslandIconButton {
        id: mic
        x: 12
        y: row.buttonY(height)
        icon: row.rowModel.micIcon
        iconSize: 16
        color: row.rowModel.micRecording ? IslandStyle.red : IslandStyle.primary
        enabled: row.rowModel.micEnabled
        tooltip: row.rowModel.micTooltip
        onClicked: row.rowModel.toggleVoice()

        SequentialAnimation on opacity {
            running: row.rowModel.micRecording
            loops: Animation.Infinite
            onStopped: mic.opacity = Qt.binding(() => mic.dimmed ? 0.35 : 1)
            NumberAnimation { to: 0.45; duration: 600; easing.type: Easing.InOutSine }
            NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutSine }
        }
    }

    AskGrowingField {
        id: field
        anchors.left: mic.right
        anchors.leftMargin: 10
        anchors.right: send.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: row.rowModel.fieldHeight
        placeholder: row.rowModel.placeholder
        text: row.draft.text
        minHeight: row.rowModel.minHeight
        maxHeight: row.rowModel.maxHeight
        disabled: row.rowModel.fieldDisabled
        preferFocus: row.preferFocus
        focusGeneration: row.rowModel.focusGeneration
        caretEndGeneration: row.draft.caretEndGeneration
        onEdited: (text) => row.draft.text = text
        onSubmitted: row.draft.submit()
        onCapsuleHeightReported: (height) => row.rowModel.reportCapsuleHeight(height)
    }

    IslandIconButton {
        id: send
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: row.buttonY(height)
        icon: "arrow.right.circle.fill"
        iconSize: 22
        hoverRadius: 14
        color: row.rowModel.sendColor
        enabled: row.rowModel.canSubmit
        // a disabled send button is drawn by its colour alone
        opacity: pressed ? 0.6 : 1
        tooltip: "Send"
        onClicked: row.draft.submit()
    }
}
