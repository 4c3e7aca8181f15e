import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A pane of the settings window: its sections top to bottom, scrolling when they are taller than
// the window. `defaultButton` is what Return presses when no button has the keyboard.
ScrollView {
    id: form

    // a Button (typed loosely: the style's Button is not known to be an AbstractButton here)
    property var defaultButton: null
    default property alias sections: column.data

    contentWidth: availableWidth
    padding: 18
    clip: true

    ColumnLayout {
        id: column
        width: form.availableWidth
        spacing: 18
    }
}
