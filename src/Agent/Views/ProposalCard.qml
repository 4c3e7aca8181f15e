import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// One drafted task on the proposals screen: its title to edit, the project chips, the due date
// and the reminder switch. Everything it shows and changes goes through the sheet's model.
Rectangle {
    id: card

    required property ProposalConfirmModel sheet
    required property string proposalId
    required property string title
    required property var projectChips
    required property string dueText
    required property bool checkDay
    required property string remindText
    required property string remindSymbol

    implicitHeight: rows.implicitHeight + 16
    radius: 10
    color: IslandStyle.rowFill

    ColumnLayout {
        id: rows
        x: 10
        y: 8
        width: card.width - 20
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextField {
                objectName: "titleField"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                padding: 0
                background: null
                text: card.title
                placeholderText: card.sheet.titlePlaceholder
                placeholderTextColor: IslandStyle.tertiary
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                selectionColor: IslandStyle.selection
                // a long title shows its start until it is edited, and again once the keyboard
                // has gone on (the field would otherwise go on showing the part it scrolled to)
                autoScroll: activeFocus
                onActiveFocusChanged: if (!activeFocus) cursorPosition = 0
                onTextEdited: card.sheet.setTitle(card.proposalId, text)
            }
            IslandIconButton {
                objectName: "removeButton"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 24
                implicitHeight: 24
                hoverRadius: 6
                icon: card.sheet.removeSymbol
                iconSize: 11
                tooltip: card.sheet.removeToolTip
                onClicked: card.sheet.remove(card.proposalId)
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6

            Repeater {
                // chips kept across a choice: the one chosen from the keyboard keeps it
                model: ProposalProjectChips {
                    chips: card.projectChips
                }
                delegate: IslandButton {
                    id: chip
                    required property string projectId
                    required property string name
                    required property bool chosen
                    objectName: "projectChip"
                    implicitWidth: chipLabel.implicitWidth + 16
                    implicitHeight: chipLabel.implicitHeight + 8
                    hoverRadius: 0
                    onClicked: card.sheet.chooseProject(card.proposalId, chip.projectId)

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, chip.chosen ? 0.18 : 0.06)
                    }
                    Text {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.name
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: IslandStyle.primary
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                text: card.dueText
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            Text {
                visible: card.checkDay
                text: card.sheet.checkDayText
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.orange
            }
            IslandButton {
                objectName: "remindButton"
                implicitWidth: remindRow.implicitWidth + 8
                implicitHeight: remindRow.implicitHeight + 6
                hoverRadius: 6
                onClicked: card.sheet.toggleRemind(card.proposalId)

                Row {
                    id: remindRow
                    anchors.centerIn: parent
                    spacing: 4

                    IslandIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        name: card.remindSymbol
                        color: IslandStyle.secondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.remindText
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: IslandStyle.secondary
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
    }
}
