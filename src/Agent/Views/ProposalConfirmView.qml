import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Agent.Views

// The proposals screen: the drafted tasks as editable cards, then "Cancel" and "Confirm all".
// Edits go into the draft at once; the island decides what confirming and cancelling do. While
// the island saves, its status line shows above the buttons; a failed save shows its error there.
Item {
    id: view

    required property ProposalDraftStore draft
    // the store whose projects the cards offer
    required property TaskStore tasks
    property string statusText
    property string errorText

    signal confirm()
    signal cancel()

    implicitHeight: layout.implicitHeight

    ProposalConfirmModel {
        id: proposals
        draft: view.draft
        tasks: view.tasks
        onConfirmRequested: view.confirm()
        onCancelRequested: view.cancel()
    }
    // the project chips are the ones of the moment the screen is built
    Component.onCompleted: proposals.loadProjects()

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 24

            Text {
                text: proposals.headerTitle
                textFormat: Text.PlainText
                font: IslandStyle.sectionTitle
                color: IslandStyle.primary
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "proposalCount"
                text: proposals.countText
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
        }

        Text {
            Layout.fillWidth: true
            visible: proposals.isEmpty
            text: proposals.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: IslandStyle.rowMeta
            color: IslandStyle.secondary
        }
        Item {
            Layout.fillHeight: true
            visible: proposals.isEmpty
        }

        ThinScrollChrome {
            id: cardsScroller
            objectName: "proposalCards"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: cards.implicitHeight + 2 * anchorHeight
            visible: !proposals.isEmpty
            autoScrollTrigger: 0
            autoScrollEnabled: false
            pinToTop: true

            Column {
                id: cards
                width: parent.width
                spacing: 6

                Repeater {
                    model: proposals
                    delegate: ProposalCard {
                        width: cards.width
                        sheet: proposals
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: view.errorText.length > 0 ? view.errorText : view.statusText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: IslandStyle.caption
            color: view.errorText.length > 0 ? IslandStyle.red : IslandStyle.secondary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            IslandButton {
                objectName: "cancelButton"
                implicitWidth: cancelLabel.implicitWidth + 8
                implicitHeight: 28
                hoverRadius: 6
                onClicked: proposals.cancel()

                Text {
                    id: cancelLabel
                    anchors.centerIn: parent
                    text: proposals.cancelText
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
            Item { Layout.fillWidth: true }
            IslandButton {
                objectName: "confirmButton"
                enabled: proposals.canConfirm
                implicitWidth: confirmLabel.implicitWidth + 28
                implicitHeight: confirmLabel.implicitHeight + 16
                hoverRadius: 0
                onClicked: proposals.confirm()

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.16)
                }
                Text {
                    id: confirmLabel
                    anchors.centerIn: parent
                    text: proposals.confirmText
                    textFormat: Text.PlainText
                    font: IslandStyle.rowTitle
                    color: IslandStyle.primary
                }
            }
        }
    }

    // more cards below the list's edge
    ListMoreFade {
        list: cardsScroller
    }
}
