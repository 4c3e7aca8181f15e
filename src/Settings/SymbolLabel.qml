import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.impl

// A symbol and a text side by side, in the text's colour (a status line).
RowLayout {
    id: label

    property string symbol
    property string text
    property bool secondary: true

    Layout.fillWidth: true
    spacing: 6
    opacity: label.secondary ? 0.72 : 1

    FontMetrics {
        id: metrics
        font: textLabel.font
    }

    IconImage {
        Layout.preferredWidth: Math.round(metrics.height)
        Layout.preferredHeight: Math.round(metrics.height)
        Layout.alignment: Qt.AlignTop
        source: "qrc:/icons/" + label.symbol + ".svg"
        color: textLabel.color
    }
    Label {
        id: textLabel
        Layout.fillWidth: true
        text: label.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
    }
}
