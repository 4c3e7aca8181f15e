import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The history: the stored answers by ask session, newest first, under a header with "Clear".
Item {
    id: screen

    required property NotchViewModel vm

    implicitHeight: layout.implicitHeight

    // after a row deleted from the keyboard, the keyboard goes to the row that took its place
    // (the last one when it was last) rather than nowhere
    function keyboardToRowNear(index) {
        const item = rows.count > 0 ? rows.itemAt(Math.min(index, rows.count - 1)) : null
        if (item)
            item.takeKeyboard()
    }

    HistoryListModel {
        id: history
        viewModel: screen.vm
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 24

            Text {
                text: "History"
                textFormat: Text.PlainText
                font: IslandStyle.sectionTitle
                color: IslandStyle.primary
            }
            Item { Layout.fillWidth: true }
            IslandButton {
                visible: !history.isEmpty
                implicitWidth: clearLabel.implicitWidth + 12
                implicitHeight: 22
                hoverRadius: 6
                tooltip: "Clear all history"
                // it empties the history at once: the keyboard arriving from the wing lands on
                // the first entry, not here
                property bool keyboardSkipsOnArrival: true
                onClicked: history.clear()

                Text {
                    id: clearLabel
                    anchors.centerIn: parent
                    text: "Clear"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: history.writeError.length > 0
            text: history.writeError
            textFormat: Text.PlainText
            font: IslandStyle.caption
            color: IslandStyle.red
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            visible: history.isEmpty
            text: "Nothing here yet"
            textFormat: Text.PlainText
            font: IslandStyle.caption
            color: IslandStyle.secondary
        }

        ThinScrollChrome {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !history.isEmpty
            autoScrollTrigger: 0
            autoScrollEnabled: false
            pinToTop: true
            initialScrollItem: history.anchorRow >= 0 ? rows.itemAt(history.anchorRow) : null

            Column {
                id: rowColumn
                width: parent.width
                spacing: 6
                bottomPadding: 4
                // Up and Down from row to row
                Keys.onPressed: event => event.accepted
                                = RowArrowKeys.moveInColumn(rowColumn, event.key, event.modifiers)

                Repeater {
                    id: rows
                    model: history
                    delegate: HistoryRow {
                        width: parent.width
                        list: history
                        onKeyboardLeaving: index => Qt.callLater(screen.keyboardToRowNear, index)
                    }
                }
            }
        }
    }
}
