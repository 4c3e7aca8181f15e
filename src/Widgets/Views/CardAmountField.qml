import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome

// The amount field of the FX and unit cards: one line, right-aligned, "0" as its placeholder,
// on a rounded field fill. It reports typing, Return and its focus to the card's controller.
TextField {
    id: field

    property string shownText
    signal edited(string text)
    signal submitted()
    signal focusChangedTo(bool focused)

    text: shownText
    placeholderText: "0"
    placeholderTextColor: IslandStyle.tertiary
    color: IslandStyle.primary
    selectionColor: IslandStyle.selection
    font.pixelSize: 18
    font.weight: Font.DemiBold
    horizontalAlignment: TextInput.AlignRight
    leftPadding: 10
    rightPadding: 10
    topPadding: 7
    bottomPadding: 7
    selectByMouse: true
    background: Rectangle {
        radius: 8
        color: IslandStyle.fieldFill
    }

    onTextEdited: field.edited(text)
    onAccepted: field.submitted()
    onActiveFocusChanged: field.focusChangedTo(activeFocus)
}
