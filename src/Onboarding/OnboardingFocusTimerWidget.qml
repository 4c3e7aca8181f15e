import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The sample focus timer: the ring of what is left of the preset, the time, Pause or Start, the
// preset chips and the week's chart whose last bar is today's share left.
OnboardingMiniAppCard {
    id: widget

    property int seconds
    property bool running
    property int selectedPreset
    readonly property double progress: OnboardingWidgetTexts.timerProgress(seconds, selectedPreset)
    // the ring as it moves; the scene animates it
    property real ringProgress: progress
    // the time as its digits roll from the count before; the scene moves the roll
    readonly property string timeText: OnboardingWidgetTexts.timeText(seconds)
    property string previousTimeText: timeText
    property real timeRoll: 1

    component DemoPresetChip: DemoCapsuleLabel {
        property int minutes
        property bool chosen
        text: String(minutes)
        pixelSize: 12
        horizontalInset: 12
        verticalInset: 6
        textColor: chosen ? "black" : Qt.rgba(1, 1, 1, 0.7)
        color: chosen ? "white" : Qt.rgba(1, 1, 1, 0.1)
    }

    Column {
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: 58

            DemoStrokes {
                id: ring
                width: 58
                height: 58
                shape: DemoStrokes.Ring
                lineWidth: 4
                progress: widget.ringProgress
                trackColor: Qt.rgba(1, 1, 1, 0.12)
                traceColor: Qt.rgba(1, 1, 1, 0.92)
                Accessible.role: Accessible.ProgressBar
                Accessible.name: OnboardingWidgetTexts.ringAccessibleName(widget.seconds)
            }
            Column {
                anchors.left: ring.right
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: "Deep work"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                // each character in a cell of its own, every digit as wide as the others: a digit
                // that changes leaves upwards as the next comes in from below
                Row {
                    objectName: "timeText"

                    Repeater {
                        model: OnboardingWidgetTexts.rollingCharacters(widget.previousTimeText,
                                                                       widget.timeText)
                        Item {
                            id: cell
                            required property var modelData
                            readonly property real roll: cell.modelData.rolls ? widget.timeRoll : 1
                            width: cell.modelData.digit ? metrics.advanceWidth("0")
                                                        : metrics.advanceWidth(cell.modelData.to)
                            height: metrics.height
                            clip: cell.modelData.rolls
                            FontMetrics {
                                id: metrics
                                font.pixelSize: 30
                                font.weight: Font.DemiBold
                            }
                            Text {
                                visible: cell.modelData.rolls && cell.roll < 1
                                y: -cell.roll * cell.height
                                opacity: 1 - cell.roll
                                text: cell.modelData.from
                                textFormat: Text.PlainText
                                color: IslandStyle.primary
                                font.pixelSize: 30
                                font.weight: Font.DemiBold
                            }
                            Text {
                                y: (1 - cell.roll) * cell.height
                                opacity: cell.roll
                                text: cell.modelData.to
                                textFormat: Text.PlainText
                                color: IslandStyle.primary
                                font.pixelSize: 30
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
            DemoCapsuleLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: widget.running ? "Pause" : "Start"
                textColor: "black"
                color: "white"
            }
        }

        Item {
            width: parent.width
            height: presets.height
            Row {
                id: presets
                spacing: 6
                DemoPresetChip {
                    minutes: 25
                    chosen: widget.selectedPreset === 25
                }
                DemoPresetChip {
                    minutes: 45
                    chosen: widget.selectedPreset === 45
                }
                DemoPresetChip {
                    minutes: 90
                    chosen: widget.selectedPreset === 90
                }
            }
            DemoCapsuleLabel {
                anchors.right: parent.right
                text: "Reset"
                pixelSize: 12
                horizontalInset: 12
                verticalInset: 6
                textColor: Qt.rgba(1, 1, 1, 0.75)
                color: Qt.rgba(1, 1, 1, 0.1)
            }
        }

        Item {
            width: parent.width
            height: 36
            Row {
                anchors.bottom: parent.bottom
                spacing: 5
                Repeater {
                    model: OnboardingWidgetTexts.timerChart(widget.progress)
                    Rectangle {
                        required property real modelData
                        anchors.bottom: parent ? parent.bottom : undefined
                        width: 14
                        height: Math.max(modelData * 36, 8)
                        radius: 3
                        color: Qt.rgba(1, 1, 1, 0.22)
                    }
                }
            }
            Column {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 1
                Text {
                    anchors.right: parent.right
                    text: "12.4h"
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.right: parent.right
                    text: "this week"
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
            }
        }
    }
}
