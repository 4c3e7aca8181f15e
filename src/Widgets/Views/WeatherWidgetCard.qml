import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets.Views
import Brimlet.Chrome

// The weather card: the city and the temperature now, the condition's symbol and words, the day's
// high and low, and a strip of the next hours, on a gradient picked by the weather. A tap
// anywhere opens the source.
Item {
    id: root

    property var card: ({})
    signal open()

    readonly property var d: presenter.display

    implicitHeight: frame.implicitHeight

    WidgetCardPresenter {
        id: presenter
        card: root.card
    }

    WeatherCardBackground {
        anchors.fill: parent
        topColor: root.d.gradientTop
        bottomColor: root.d.gradientBottom
    }

    CardFrame {
        id: frame
        width: root.width
        filled: false
        tappable: true
        onTapped: root.open()
        Accessible.role: Accessible.Button
        Accessible.name: root.d.accessibleText
        Accessible.onPressAction: root.open()

        ColumnLayout {
            width: parent.width
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: root.d.city
                        textFormat: Text.PlainText
                        font: IslandStyle.rowTitle
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        Layout.topMargin: 2
                        text: root.d.temperature
                        textFormat: Text.PlainText
                        font.pixelSize: 34
                        font.weight: Font.Light
                        color: "white"
                    }
                }

                Item {
                    Layout.preferredWidth: 8
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    IslandIcon {
                        Layout.alignment: Qt.AlignRight
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 22
                        name: root.d.symbol
                        color: Qt.rgba(1, 1, 1, 0.95)
                    }
                    Text {
                        Layout.alignment: Qt.AlignRight
                        text: root.d.summary
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: Qt.rgba(1, 1, 1, 0.65)
                        maximumLineCount: 1
                    }
                    Text {
                        Layout.alignment: Qt.AlignRight
                        visible: root.d.hasHighLow
                        text: root.d.highLow
                        textFormat: Text.PlainText
                        font: IslandStyle.rowMeta
                        color: Qt.rgba(1, 1, 1, 0.65)
                    }
                }
            }

            RowLayout {
                id: strip
                Layout.fillWidth: true
                Layout.topMargin: 2
                visible: root.d.hours.length > 0
                spacing: 0

                Repeater {
                    model: root.d.hours
                    delegate: Item {
                        id: slot
                        required property var modelData
                        required property int index
                        readonly property bool single: root.d.hours.length === 1
                        // every column but the first has a flexible gap before it
                        Layout.fillWidth: index > 0 || single
                        Layout.preferredWidth: column.implicitWidth
                        implicitHeight: column.implicitHeight

                        Column {
                            id: column
                            anchors.right: slot.single ? undefined : parent.right
                            anchors.horizontalCenter: slot.single ? parent.horizontalCenter
                                                                  : undefined
                            spacing: 4
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: slot.modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                font.weight: Font.Medium
                                color: Qt.rgba(1, 1, 1, 0.55)
                            }
                            IslandIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 16
                                height: 16
                                name: slot.modelData.symbol
                                color: Qt.rgba(1, 1, 1, 0.9)
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: slot.modelData.temperature
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: Qt.rgba(1, 1, 1, 0.92)
                            }
                        }
                    }
                }
            }
        }
    }
}
