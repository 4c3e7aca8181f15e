import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.MiniApps.Views

// The apps screen's list: "Apps" and the way to add one, then the installed apps with the pinned
// ones first. A row opens its app; its handle drags it to a new place among the unpinned apps;
// its menu pins or deletes it. With no app installed a short text says how to get one.
Item {
    id: list

    // the installed apps in list order (MiniAppViewData::app maps) and the pinned ids
    property var apps: []
    property var pinnedIds: []
    // what "Add an app" shows in its popover; without one the button is not shown
    property Component helpComponent: null

    signal open(string appId)
    signal uninstall(string appId)
    signal togglePin(string appId)
    // the ids after a drag, pinned apps first
    signal reorder(var ids)

    // with no app, the height the island gives an empty list
    readonly property real emptyHeight: 52

    implicitHeight: header.implicitHeight + layout.spacing
                    + (rowsModel.rows.length === 0 ? emptyHeight : reorderList.implicitHeight + 4)

    MiniAppsListModel {
        id: rowsModel
        apps: list.apps
        pinnedIds: list.pinnedIds
        onReorderRequested: ids => list.reorder(ids)
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            spacing: 8

            Text {
                text: "Apps"
                textFormat: Text.PlainText
                font: IslandStyle.sectionTitle
                color: IslandStyle.primary
            }
            Item { Layout.fillWidth: true }
            IslandButton {
                id: addButton
                objectName: "addAppButton"
                visible: list.helpComponent !== null
                implicitWidth: addLabel.implicitWidth + 12
                implicitHeight: 22
                hoverRadius: 6
                onClicked: help.opened ? help.close() : help.open()

                Text {
                    id: addLabel
                    anchors.centerIn: parent
                    text: "Add an app"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }

                Popup {
                    id: help

                    // opened from the keyboard: the keyboard goes back to the button on close
                    property bool fromKeyboard: false

                    x: addButton.width - width
                    y: addButton.height + 4
                    padding: 0
                    // it takes the keyboard while open, so Esc closes it and not the screen
                    focus: true
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                    onAboutToShow: fromKeyboard = addButton.activeFocus
                    onClosed: if (fromKeyboard) addButton.forceActiveFocus(Qt.PopupFocusReason)
                    background: Rectangle {
                        color: Qt.rgba(0.11, 0.11, 0.118, 1)
                        radius: 10
                        border.color: Qt.rgba(1, 1, 1, 0.12)
                    }
                    contentItem: Loader { sourceComponent: list.helpComponent }
                }
            }
        }

        Text {
            id: empty
            visible: rowsModel.rows.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: "No apps yet. Ask Claude to build one, then confirm Install here."
            textFormat: Text.PlainText
            font: IslandStyle.rowPreview
            color: IslandStyle.secondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        ThinScrollChrome {
            id: scroller
            visible: rowsModel.rows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            autoScrollTrigger: rowsModel.rows.length
            autoScrollEnabled: false
            pinToTop: false
            isScrollEnabled: !rowsModel.isReordering

            GestureReorderList {
                id: reorderList
                width: parent.width
                model: rowsModel.rows
                spacing: 8
                handleHitWidth: 28
                row: Component {
                    MiniAppRow {
                        width: parent ? parent.width : 0
                        app: parent && parent.modelData ? parent.modelData : ({})
                        listArea: scroller
                        onOpen: list.open(app.id)
                        onTogglePin: list.togglePin(app.id)
                        onUninstall: list.uninstall(app.id)
                    }
                }
                onMoveRequested: (from, to) => rowsModel.move(from, to)
                onCommit: rowsModel.commitOrder()
                onIsDraggingChanged: rowsModel.isReordering = isDragging
            }
        }
    }

    // more apps below the island's edge
    ListMoreFade {
        list: scroller
    }
}
