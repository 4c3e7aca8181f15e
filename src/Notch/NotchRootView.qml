import QtQuick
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
