import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Notch.Views

// One row of the history: an answer (its question and a one-line preview), or the head of a
// session card with the chevron that lists its follow-ups. A click opens the entry; the context
// menu deletes it, or on a card's head the whole thread. From the keyboard the row is a Tab stop:
// Return, Enter or Space opens it, the menu key or Shift+F10 opens its context menu.
Item {
    id: row

    required property HistoryListModel list
    required property int index
    required property int kind
    required property string question
    required property string preview
    required property string chevronIcon
    required property string chevronTooltip
    required property int indent
    required property var menu

    readonly property bool isHead: kind === HistoryListModel.SessionHead

    // a menu action chosen from the keyboard is about to remove the row (and the keyboard on it)
    signal keyboardLeaving(int index)

    function takeKeyboard() {
        plate.forceActiveFocus(Qt.TabFocusReason)
    }

    // the context menu at `x`, `y` of the row (kept inside it: the window shows and takes clicks
    // only inside the island's outline); opened from the keyboard, on the row or on a card's
    // chevron (whose menu key reaches the row), the keyboard comes back to where it was when the
    // menu closes
    function openMenu(x, y) {
        contextMenu.returnTo = plate.activeFocus ? plate : chevron.activeFocus ? chevron : null
        contextMenu.popup(area, Math.max(0, Math.min(x, area.width - contextMenu.width)), y)
    }

    implicitHeight: plate.height

    Rectangle {
        id: plate
        x: row.indent
        width: row.width - row.indent
        height: texts.implicitHeight + 16
        radius: 10
        color: Qt.rgba(1, 1, 1, area.containsMouse ? 0.11 : 0.07)
        activeFocusOnTab: true
        border.width: activeFocus ? 1.5 : 0
        border.color: IslandStyle.link

        Keys.onReturnPressed: row.list.open(row.index)
        Keys.onEnterPressed: row.list.open(row.index)
        Keys.onSpacePressed: event => {
            if (!event.isAutoRepeat)
                row.list.open(row.index)
        }
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Menu
                    || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
                row.openMenu(10, plate.height)
                event.accepted = true
            }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: (mouse) => {
                // at the pointer, but inside the row: the window shows and takes clicks only
                // inside the island's outline
                if (mouse.button === Qt.RightButton)
                    row.openMenu(mouse.x, mouse.y)
                else
                    row.list.open(row.index)
            }
        }

        Column {
            id: texts
            x: 10
            y: 8
            width: plate.width - x - (row.isHead ? chevron.width + 12 : 10)
            spacing: 3

            Text {
                width: parent.width
                text: row.question
                textFormat: Text.PlainText
                font: IslandStyle.rowTitle
                color: IslandStyle.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: row.preview
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        IslandIconButton {
            id: chevron
            visible: row.isHead
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 36
            icon: row.chevronIcon
            iconSize: 11
            hoverColor: IslandStyle.primary
            tooltip: row.chevronTooltip
            onClicked: row.list.toggleExpanded(row.index)
        }
    }

    IslandMenu {
        id: contextMenu
        // the control that had the keyboard when the menu opened; none when opened by a click
        property Item returnTo: null
        items: row.menu
        onTriggered: (action) => {
            if (returnTo)
                row.keyboardLeaving(row.index)
            row.list.trigger(row.index, action)
        }
        onClosed: {
            if (returnTo)
                returnTo.forceActiveFocus(Qt.PopupFocusReason)
        }
    }
}
