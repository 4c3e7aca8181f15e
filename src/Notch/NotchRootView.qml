import QtQuick
import QtQuick.Controls
import Brimlet.Notch

// The island's root view: the outline at the size the view-model computes, hanging from the top
// centre of the panel, with its background, the rainbow cue of the closed pill and the content
// of the presented screen.
Item {
    id: root

    required property NotchViewModel vm

    Component.onCompleted: root.vm.playLaunchFlashOnce()

    Shortcut {
        sequence: "Esc"
        onActivated: root.vm.escape()
    }

    Item {
        id: island

        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.vm.layoutSize.width
        height: root.vm.layoutSize.height

        property real topRadius: root.vm.topRadius
        property real bottomRadius: root.vm.bottomRadius
        property real hoverAccent: root.vm.hoverAccent
        property real contentOpacity: root.vm.contentOpacity
        property real flashIntensity: root.vm.launchFlashIntensity
        property real flashPhase: root.vm.launchFlashPhase

        IslandBehavior on width { transition: root.vm.layoutTransition }
        IslandBehavior on height { transition: root.vm.layoutTransition }
        IslandBehavior on topRadius { transition: root.vm.layoutTransition }
        IslandBehavior on bottomRadius { transition: root.vm.layoutTransition }
        IslandBehavior on hoverAccent { transition: IslandTransitions.HoverAccent }
        IslandBehavior on contentOpacity { transition: root.vm.contentTransition }
        IslandBehavior on flashIntensity { transition: root.vm.flashTransition }
        IslandEaseBehavior on flashPhase { transition: root.vm.phaseTransition }

        IslandBackground {
            anchors.fill: parent
            topRadius: island.topRadius
            bottomRadius: island.bottomRadius
            notchHeight: root.vm.notchHeight
            forceOpaque: root.vm.forceOpaqueBackground
            hoverAccent: island.hoverAccent
        }

        // the screens of the island come here, each faded with contentOpacity
        Item {
            id: content
            anchors.fill: parent
            opacity: island.contentOpacity
            visible: root.vm.hasPresentedContent

            // A plain ask field and answer text until the island's own screens take their place.
            Column {
                anchors.fill: parent
                anchors.topMargin: root.vm.notchHeight + 8
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 8
                visible: root.vm.presentedScreen === IslandState.Listening
                         || root.vm.presentedScreen === IslandState.Thinking
                         || root.vm.presentedScreen === IslandState.Answering

                TextField {
                    id: askField
                    objectName: "askField"
                    width: parent.width
                    placeholderText: root.vm.presentedScreen === IslandState.Answering
                                     ? "Ask a follow-up…" : "Ask anything…"
                    text: root.vm.input
                    enabled: !root.vm.isStreaming
                    onTextEdited: root.vm.input = text
                    onAccepted: root.vm.submit()
                    onVisibleChanged: if (visible) forceActiveFocus()
                    Connections {
                        target: root.vm
                        function onAskFocusGenerationChanged() { askField.forceActiveFocus() }
                    }
                }
                Text {
                    width: parent.width
                    visible: root.vm.hasStatus
                    text: root.vm.status
                    textFormat: Text.PlainText
                    color: "#a0a0a8"
                }
                Text {
                    objectName: "answerText"
                    width: parent.width
                    text: root.vm.hasError ? root.vm.errorMessage : root.vm.answer
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "white"
                }
            }
        }

        LaunchRainbowFlash {
            anchors.fill: parent
            anchors.margins: -glowMargin
            glowMargin: 14
            visible: root.vm.launchRainbowVisible
            topRadius: island.topRadius
            bottomRadius: island.bottomRadius
            intensity: island.flashIntensity
            phase: island.flashPhase
        }
    }
}
