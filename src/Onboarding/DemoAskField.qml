import QtQuick
import Brimlet.Chrome

// The open island's ask field as the demo scenes draw it: the mic, the text (or its
// placeholder), the send arrow, on the field fill, 40 points high.
Item {
    id: field

    property string micIcon: "mic"
    property color micColor: Qt.rgba(1, 1, 1, 0.9)
    property real micScale: 1
    property real micOpacity: 1
    property string placeholder: "Ask anything…"
    property string text
    property int maximumLines: 1
    // the caret after the placeholder: -1 draws none, else its opacity
    property real caretOpacity: -1

    height: 40

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: IslandStyle.fieldFill
    }

    Item {
        id: mic
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        IslandIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            scale: field.micScale
            opacity: field.micOpacity
            name: field.micIcon
            color: field.micColor
        }
    }

    Row {
        id: textRow
        anchors.left: mic.right
        anchors.leftMargin: 10
        anchors.right: arrow.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: field.text.length > 0 ? textRow.width : implicitWidth
            text: field.text.length > 0 ? field.text : field.placeholder
            textFormat: Text.PlainText
            font: IslandStyle.askField
            color: Qt.rgba(1, 1, 1, field.text.length > 0 ? 0.92 : 0.45)
            wrapMode: field.maximumLines > 1 ? Text.WordWrap : Text.NoWrap
            maximumLineCount: field.maximumLines
            elide: Text.ElideRight
            // a long text may shrink to 85 % before it is cut
            fontSizeMode: Text.Fit
            minimumPixelSize: Math.round(IslandStyle.askField.pixelSize * 0.85)
            height: field.maximumLines > 1 ? Math.min(implicitHeight, field.height - 4) : implicitHeight
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: field.caretOpacity >= 0 && field.text.length === 0
            width: 1.5
            height: 14
            radius: 1
            color: Qt.rgba(1, 1, 1, Math.max(0, field.caretOpacity))
        }
    }

    Item {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        IslandIcon {
            anchors.centerIn: parent
            width: 22
            height: 22
            name: "arrow.right.circle.fill"
            color: Qt.rgba(1, 1, 1, field.text.length > 0 ? 0.85 : 0.28)
        }
    }
}
