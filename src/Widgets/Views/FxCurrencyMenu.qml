import QtQuick
import Brimlet.Chrome

// An FX card's currency menu: the code in force on a rounded field fill with a small chevron;
// the list of codes drops down inside the island (as tall as the island leaves room for, then
// scrolling), opened on the code in force, which is ticked. The menu and its codes' rows are made
// when it first opens, from a file of its own: a card lists up to 160 codes in each of its two
// menus, and making them, or only loading the menu's types, with the card kept its first frame
// waiting. It is a stop of the keyboard's Tab chain like the card's other buttons.
IslandButton {
    id: menuButton

    property string code
    property var codes: []
    // the menu, once it has been opened
    property var menu: null
    // the menu was opened from the keyboard, which goes back to the button when it closes
    property bool openedFromKeyboard: false
    signal picked(string code)

    implicitWidth: 72
    implicitHeight: label.implicitHeight + 14
    opacity: dimmed ? 0.5 : 1
    hoverRadius: 0
    pointingCursor: true

    // Space, Return and Enter open it as a click does, the keyboard moving on into the list at
    // the code in force
    onClicked: {
        if (!menuButton.menu) {
            menuButton.menu = Qt.createComponent("FxCurrencyMenuList.qml")
                                  .createObject(menuButton, {button: menuButton})
            menuButton.menu.closed.connect(() => {
                if (menuButton.openedFromKeyboard)
                    menuButton.forceActiveFocus(Qt.PopupFocusReason)
            })
        }
        menuButton.openedFromKeyboard = menuButton.activeFocus
        menuButton.menu.open()
        if (menuButton.openedFromKeyboard)
            menuButton.menu.currentIndex = Math.max(0, menuButton.codes.indexOf(menuButton.code))
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: IslandStyle.fieldFill
    }

    Row {
        id: label
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: menuButton.code
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: IslandStyle.primary
        }
        IslandIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            name: "chevron.down"
            color: IslandStyle.secondary
        }
    }
}
