import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The FX card: two rows of a currency menu and an amount, the rate in force, "Swap" and
// "Source". Typing converts at once; a new currency or a swap fetches the rate again.
CardFrame {
    id: root

    property var card: ({})
    signal open()
    signal cardChange(var card)

    FxCardController {
        id: controller
        card: root.card
        onCardChange: (card) => root.cardChange(card)
    }

    ColumnLayout {
        width: parent.width
        spacing: 6

        Repeater {
            model: [FxCardController.Base, FxCardController.Quote]
            delegate: RowLayout {
                id: row
                required property int modelData
                readonly property bool isBase: modelData === FxCardController.Base
                Layout.fillWidth: true
                spacing: 10

                FxCurrencyMenu {
                    Layout.preferredWidth: 72
                    code: row.isBase ? controller.base : controller.quote
                    codes: row.isBase ? controller.baseCodes : controller.quoteCodes
                    enabled: !controller.loading
                    onPicked: (code) => controller.pick(row.modelData, code)
                }
                CardAmountField {
                    Layout.fillWidth: true
                    shownText: row.isBase ? controller.baseText : controller.quoteText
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

            IslandBusySpinner {
                visible: controller.loading
                Layout.preferredWidth: 10
                Layout.preferredHeight: 10
            }
            Text {
                text: controller.rateLine
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            CardTextButton {
                title: "Swap"
                tooltip: "Swap currencies"
                enabled: !controller.loading
                onClicked: controller.swap()
            }
            CardTextButton {
                title: "Source"
                textColor: IslandStyle.tertiary
                tooltip: "Open source"
                onClicked: root.open()
            }
        }
    }
}
