import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The unit card: two rows of a unit and an amount, the formula, "Swap" and the category. Typing
// in either row converts at once, locally. Nothing on it opens a page.
CardFrame {
    id: root

    property var card: ({})
    signal open()
    signal cardChange(var card)

    UnitCardController {
        id: controller
        card: root.card
        onCardChange: (card) => root.cardChange(card)
    }

    ColumnLayout {
        width: parent.width
        spacing: 6

        Repeater {
            model: [UnitCardController.From, UnitCardController.To]
            delegate: RowLayout {
                id: row
                required property int modelData
                readonly property bool isFrom: modelData === UnitCardController.From
                Layout.fillWidth: true
                spacing: 10

                Text {
                    Layout.minimumWidth: 44
                    text: row.isFrom ? controller.fromUnit : controller.toUnit
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: IslandStyle.secondary
                }
                CardAmountField {
                    Layout.fillWidth: true
                    shownText: row.isFrom ? controller.fromText : controller.toText
                    onEdited: (text) => controller.setText(row.modelData, text)
                    onSubmitted: controller.submit(row.modelData)
                    onFocusChangedTo: (focused) => controller.setFocused(row.modelData, focused)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 2
            spacing: 10

            Text {
                text: controller.formula
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            CardTextButton {
                title: "Swap"
                tooltip: "Swap units"
                onClicked: controller.swap()
            }
            Text {
                text: controller.category
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.tertiary
            }
        }
    }
}
