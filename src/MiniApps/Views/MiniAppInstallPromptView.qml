import QtQuick
import QtQuick.Layouts
import Brimlet.Chrome
import Brimlet.MiniApps.Views

// A proposed app waiting for the user's decision: its icon, name and summary, "Cancel" and
// "Install", and, when it would replace an installed app, which app that is and what changes.
// Nothing is installed until Install is pressed. From the keyboard, Install has the focus
// (Return or Space presses it) and Tab moves to Cancel.
Rectangle {
    id: prompt

    // the proposed app (MiniAppViewData::pendingInstall)
    property var pending: ({})
    // the most the prompt may take, given by the space around it; a summary longer than fits
    // scrolls
    property real maximumHeight: Infinity

    signal confirm()
    signal cancel()

    readonly property real padding: 12
    readonly property real spacing: 10
    readonly property real buttonRowGap: 4
    // everything but the summary
    readonly property real chromeHeight: 2 * padding + header.implicitHeight
                                         + (replaces.visible ? replaces.implicitHeight + spacing : 0)
                                         + buttons.implicitHeight + 2 * spacing + buttonRowGap

    implicitHeight: chromeHeight + summaryArea.Layout.preferredHeight
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.08)

    // the keyboard starts on Install whenever a proposal shows
    onVisibleChanged: if (visible) installButton.forceActiveFocus()
    onPendingChanged: if (visible) installButton.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: prompt.padding
        spacing: prompt.spacing

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 10

            MiniAppIconTile {
                implicitWidth: 34
                implicitHeight: 34
                radius: 9
                icon: prompt.pending.icon || "square.grid.2x2"
                iconSize: 16
            }
            Text {
                id: name
                Layout.fillWidth: true
                text: prompt.pending.name || ""
                textFormat: Text.PlainText
                font: IslandStyle.mediaSubtitle // 15, semibold
                color: IslandStyle.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        // the installed app this one takes the place of (and its saved data), never cut short
        Text {
            id: replaces
            objectName: "replacesLine"
            Layout.fillWidth: true
            visible: text.length > 0
            text: prompt.pending.replaces || ""
            textFormat: Text.PlainText
            font: IslandStyle.rowPreview
            color: IslandStyle.orange
            wrapMode: Text.Wrap
        }

        Flickable {
            id: summaryArea
            objectName: "installSummary"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(0, Math.min(summary.implicitHeight,
                                                         prompt.maximumHeight - prompt.chromeHeight))
            contentHeight: summary.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: interactive

            Text {
                id: summary
                width: summaryArea.width
                text: prompt.pending.summary || ""
                textFormat: Text.PlainText
                font: IslandStyle.rowPreview
                color: IslandStyle.secondary
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            id: buttons
            Layout.fillWidth: true
            Layout.topMargin: prompt.buttonRowGap
            spacing: 10

            IslandButton {
                id: cancelButton
                objectName: "cancelInstall"
                implicitWidth: cancelLabel.implicitWidth + 12
                implicitHeight: 28
                hoverRadius: 6
                KeyNavigation.tab: installButton
                onClicked: prompt.cancel()

                Text {
                    id: cancelLabel
                    anchors.centerIn: parent
                    text: "Cancel"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowPreview
                    color: IslandStyle.secondary
                }
            }

            Item { Layout.fillWidth: true }

            IslandButton {
                id: installButton
                objectName: "confirmInstall"
                implicitWidth: installLabel.implicitWidth + 28
                implicitHeight: installLabel.implicitHeight + 12
                hoverRadius: 0
                KeyNavigation.tab: cancelButton
                onClicked: prompt.confirm()

                // the keyboard's frame around the pill, outside it: the button's own frame lies
                // under the white pill
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: installButton.activeFocus ? -2.5 : 0
                    visible: installButton.activeFocus
                    radius: height / 2
                    color: "transparent"
                    border.width: 1.5
                    border.color: IslandStyle.link
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: "white"
                }
                Text {
                    id: installLabel
                    anchors.centerIn: parent
                    text: "Install"
                    textFormat: Text.PlainText
                    font: IslandStyle.sectionTitle
                    color: "black"
                }
            }
        }
    }
}
