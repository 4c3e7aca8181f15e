import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Chrome
import Brimlet.Notch.Views

// The island's multi-line text input: one line high at first, growing with its text up to
// maxHeight and then scrolling. Its rules (heights, keys, focus, text sync) are the controller's.
Item {
    id: field

    property string placeholder
    property string text
    property real minHeight: 40
    property real maxHeight: 140
    property bool disabled: false
    property bool preferFocus: false
    property int focusGeneration: 0
    property int caretEndGeneration: 0

    signal submitted()
    signal edited(string text)
    signal capsuleHeightReported(real height)

    readonly property alias controller: controller
    readonly property alias editor: edit

    AskGrowingFieldController {
        id: controller
        editor: edit
        text: field.text
        minHeight: field.minHeight
        maxHeight: field.maxHeight
        editable: !field.disabled
        preferFocus: field.preferFocus
        focusGeneration: field.focusGeneration
        caretEndGeneration: field.caretEndGeneration
        onEdited: (text) => field.edited(text)
        onSubmitted: field.submitted()
        onCapsuleHeightReported: (height) => field.capsuleHeightReported(height)
    }

    Text {
        anchors.fill: parent
        visible: controller.placeholderVisible
        text: field.placeholder
        textFormat: Text.PlainText
        font: IslandStyle.askField
        color: IslandStyle.secondary
        opacity: 0.85
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        width: field.width
        height: controller.textAreaHeight
        contentWidth: width
        contentHeight: edit.height
        interactive: controller.scrollerVisible
        boundsBehavior: controller.scrollerVisible ? Flickable.DragAndOvershootBounds
                                                   : Flickable.StopAtBounds
        clip: true

        function ensureVisible(r) {
            if (r.y < contentY)
                contentY = r.y
            else if (r.y + r.height > contentY + height)
                contentY = r.y + r.height - height
        }

        TextEdit {
            id: edit
            width: scroller.width
            topPadding: controller.topInset
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font: IslandStyle.askField
            color: IslandStyle.primary
            selectionColor: IslandStyle.selection
            selectedTextColor: IslandStyle.primary
            selectByMouse: true
            persistentSelection: false
            activeFocusOnTab: true
            opacity: field.disabled ? 0.6 : 1
            onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)
        }

        ScrollBar.vertical: ScrollBar {
            id: bar
            policy: controller.scrollerVisible ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            padding: 0
            background: null
            contentItem: IslandThinScroller {
                opacity: bar.active ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
    }
}
