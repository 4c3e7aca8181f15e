import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// The sample box-breathing pacer: the square whose outline is traced as the side goes by, the
// phase and its seconds left, Stop, the side and rounds chips and the reminders line.
OnboardingMiniAppCard {
    id: widget

    property string phaseLabel
    property int secondsLeft
    property real sideProgress
    // the trace as it moves; the scene animates it
    property real traceProgress: sideProgress

    component Chip: DemoCapsuleLabel {
        property bool chosen
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        pixelSize: 11
        horizontalInset: 8
        verticalInset: 4
        textColor: chosen ? "black" : Qt.rgba(1, 1, 1, 0.7)
        color: chosen ? "white" : Qt.rgba(1, 1, 1, 0.1)
    }
    component GroupTitle: Text {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: IslandStyle.secondary
    }

    Column {
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: 56

            DemoStrokes {
                id: square
                width: 56
                height: 56
                shape: DemoStrokes.RoundedSquare
                cornerRadius: 6
                lineWidth: 3
                progress: OnboardingWidgetTexts.breathTrim(widget.traceProgress)
                trackColor: Qt.rgba(1, 1, 1, 0.15)
                traceColor: Qt.rgba(0.04, 0.52, 1.0, 1)
            }
            Column {
                anchors.left: square.right
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: widget.phaseLabel
                    textFormat: Text.PlainText
                    font: IslandStyle.rowMeta
                    color: IslandStyle.secondary
                }
                Text {
                    text: String(widget.secondsLeft)
                    textFormat: Text.PlainText
                    color: IslandStyle.primary
                    font.pixelSize: 34
                    font.weight: Font.Light
                }
            }
            DemoCapsuleLabel {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Stop"
                textColor: Qt.rgba(1, 1, 1, 0.85)
                color: Qt.rgba(1, 1, 1, 0.12)
            }
        }

        Row {
            spacing: 10
            Row {
                spacing: 4
                GroupTitle { text: "Side" }
                Chip { text: "4s"; chosen: true }
                Chip { text: "5s" }
                Chip { text: "6s" }
            }
            Row {
                spacing: 4
                GroupTitle { text: "Rounds" }
                Chip { text: "2×" }
                Chip { text: "3×"; chosen: true }
                Chip { text: "4×" }
            }
        }

        Item {
            width: parent.width
            height: arm.height
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - arm.width - 8
                text: "Reminders · 09:00 · 13:00 · 17:00"
                textFormat: Text.PlainText
                font: IslandStyle.rowMeta
                color: IslandStyle.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            DemoCapsuleLabel {
                id: arm
                anchors.right: parent.right
                text: "Arm"
                pixelSize: 12
                horizontalInset: 12
                verticalInset: 6
                textColor: "black"
                color: "white"
            }
        }
    }
}
