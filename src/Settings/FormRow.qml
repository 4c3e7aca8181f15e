import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A labelled row of a settings form: the label at the leading edge, the control (the row's
// other children) at the trailing edge, so that labels and controls line up from row to row. A
// click on the label of a switch toggles it.
RowLayout {
    id: row

    property string label
    // the switch a click on the label toggles
    property var labelFor: null

    Layout.fillWidth: true
    spacing: 12

    Label {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        text: row.label
        textFormat: Text.PlainText
        // one line: a wrapping label in a row is laid out at the height of its narrowest moment
        elide: Text.ElideRight

        TapHandler {
            enabled: row.labelFor !== null && row.labelFor.enabled
            onTapped: {
                row.labelFor.toggle()
                row.labelFor.toggled()
            }
        }
    }
}
