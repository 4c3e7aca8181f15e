import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Chrome

// A pane of the settings window: its sections top to bottom, scrolling when they are taller than
// the window (a small screen makes the window smaller, narrower too) and keeping the control the
// keyboard moves to in view. `defaultButton` is what Return presses when no button has the
// keyboard.
ScrollView {
    id: form

    // a Button (typed loosely: the style's Button is not known to be an AbstractButton here)
    property var defaultButton: null
    default property alias sections: column.data

    // The sections' width in the window's normal width (520, SettingsWindowController::Width).
    // A narrower window takes its padding first (down to 8) and then scrolls the sections
    // sideways rather than cut their labels.
    readonly property real sectionsWidth: 520 - 2 * 18

    contentWidth: Math.max(availableWidth, sectionsWidth)
    padding: Math.max(8, Math.min(18, (width - sectionsWidth) / 2))
    clip: true

    readonly property FocusInView focusInView: FocusInView {
        flickable: form.contentItem
    }

    ColumnLayout {
        id: column
        width: form.contentWidth
        spacing: 18
    }
}
