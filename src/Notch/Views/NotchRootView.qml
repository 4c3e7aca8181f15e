import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The island's root view: the outline at the size the view-model computes, hanging from the top
// centre of the panel, with its shadows and glows, its background, the presented screen's content,
// the band beside the notch and the rainbow cue of the closed pill. Its rules are NotchRootModel's.
Item {
    id: root

    required property NotchViewModel vm
    // The screens' components (IslandScreens) are loaded from their own file, so that the closed
    // island's first frame waits for none of the screens, cards and controls they are made of.
    // The host turns this on in idle time after the first frame and they load in the background;
    // a screen wanted before that loads them at once.
    property bool loadsScreens: false
    // set by the hosting view: the window clears to opaque black (no compositor blends it), so
    // the island's black shadows cannot be seen and only its glows are drawn, while they show
    property bool windowClearsToBlack: false
    // The screens the first open shows, made once while the island is still closed and dropped
    // again (the host turns this on in idle time after the first frame, once the screens are
    // loaded), so that the first open finds their types ready and costs what later ones do.
    property bool rehearsesFirstOpen: false
    signal firstOpenRehearsed()

    // what the screens' components (IslandScreens) read
    readonly property NotchRootModel islandModel: rootModel
    readonly property AnswerScreenModel answerModel: rootAnswerModel

    // whether the island shows a screen or its band now
    readonly property bool screensNeeded: rootModel.screen !== IslandState.Idle
                                          || rootModel.chromeBand !== NotchRootModel.None

    NotchRootModel {
        id: rootModel
        viewModel: root.vm
        contentHeight: rootModel.screenSlots.contentHeight
        pressWatch: windowPresses
        onKeyboardIntoScreen: target => screenKeyboard.start(target)
    }

    // the user's last press: a key on a control of the island, or the pointer
    KeyboardPressWatch {
        id: windowPresses
        area: island
    }

    // a screen switched to from the keyboard has it on the row the switch names, else on its
    // first control
    KeyboardHandOver {
        id: screenKeyboard
        area: content
    }

    // the screens' menus close on a press in another window, or as the island closes, which
    // their window does not tell them of
    IslandPopupCloser {
        area: root
        interactive: rootModel.contentInteractive
    }

    // the answer screen's hover state outlives the screen itself
    AnswerScreenModel {
        id: rootAnswerModel
        viewModel: root.vm
    }

    Component.onCompleted: root.vm.idleRainbowCue.playLaunchFlashOnce()

    // what is made asynchronously is made in slices between the window's frames
    FrameIncubation {
        window: root.Window.window
    }

    Shortcut {
        sequence: "Esc"
        // not while a screen's menu or popup has the keyboard: Esc closes that alone
        enabled: !PopupFocus.inPopupLayer(root, root.Window.activeFocusItem)
        onActivated: root.vm.escape()
    }

    Item {
        id: island

        anchors.top: parent.top
        // on whole pixels: a spring comes to rest a hair short of its width, which centring would
        // turn into a half-pixel shift of everything the island draws
        x: Math.round((parent.width - width) / 2)
        width: root.vm.layoutSize.width
        height: root.vm.layoutSize.height
        opacity: root.vm.showsIsland ? 1 : 0

        property real topRadius: root.vm.topRadius
        property real bottomRadius: root.vm.bottomRadius
        property real hoverAccent: root.vm.hoverAccent
        property real contentOpacity: root.vm.contentOpacity
        property real flashIntensity: root.vm.idleRainbowCue.launchFlashIntensity
        property real flashPhase: root.vm.idleRainbowCue.launchFlashPhase
        property real chromeExpansion: root.vm.usesExpandedChrome ? 1 : 0

        IslandBehavior on width { transition: root.vm.layoutTransition }
        IslandBehavior on height { transition: root.vm.layoutTransition }
        IslandBehavior on topRadius { transition: root.vm.layoutTransition }
        IslandBehavior on bottomRadius { transition: root.vm.layoutTransition }
        IslandBehavior on hoverAccent { transition: IslandTransitions.HoverAccent }
        IslandBehavior on contentOpacity { transition: root.vm.contentTransition }
        IslandBehavior on flashIntensity { transition: root.vm.idleRainbowCue.flashTransition }
        IslandEaseBehavior on flashPhase { transition: root.vm.idleRainbowCue.phaseTransition }
        IslandBehavior on chromeExpansion { transition: IslandTransitions.Resize }

        // behind everything the island draws, reaching past its edges
        IslandShadows {
            id: shadows
            anchors.fill: parent
            anchors.margins: -reach
            visible: drawsAnything
            darkShadowsSeen: !root.windowClearsToBlack
            topRadius: island.topRadius
            bottomRadius: island.bottomRadius
            expanded: island.chromeExpansion
            hoverAccent: island.hoverAccent
            intensity: island.flashIntensity
            phase: island.flashPhase
        }

        IslandBackground {
            id: background
            anchors.fill: parent
            topRadius: island.topRadius
            bottomRadius: island.bottomRadius
            notchHeight: root.vm.notchHeight
            forceOpaque: root.vm.forceOpaqueBackground
            hoverAccent: island.hoverAccent
        }

        MouseArea {
            anchors.fill: parent
            enabled: rootModel.opensOnTap
            onClicked: root.vm.open()
        }

        // Nothing but black lies beneath the content while the window clears to black and
        // neither the wash nor a glow shows: its fades are then drawn as black covers.
        readonly property bool overBlack: root.windowClearsToBlack && !background.washes
                                          && !shadows.drawsAnything

        FadeCover {
            id: contentFade
            fade: island.contentOpacity
            overBlack: island.overBlack
        }

        Item {
            id: content
            anchors.fill: parent
            clip: true
            opacity: contentFade.drawnOpacity
            visible: rootModel.showsContent
            enabled: rootModel.contentInteractive

            // the island's room for a screen's content now, and once its resize is over
            Binding {
                target: rootModel.screenSlots
                property: "liveRoom"
                value: Qt.size(island.width - 2 * rootModel.sidePadding,
                               island.height - rootModel.topPadding - rootModel.bottomPadding)
            }
            Binding {
                target: rootModel.screenSlots
                property: "targetRoom"
                value: Qt.size(root.vm.layoutSize.width - 2 * rootModel.sidePadding,
                               root.vm.layoutSize.height - rootModel.topPadding
                               - rootModel.bottomPadding)
            }

            // each screen's content, the one on its way out (if any) beneath the current one, and
            // the one made ahead of its showing above them, drawn only once it is shown
            Repeater {
                model: rootModel.screenSlots

                Loader {
                    id: slotView
                    required property IslandScreenSlot slot

                    // centred in the island: content that keeps its room while the island
                    // resizes around it stays in the middle of it
                    x: (island.width - width) / 2
                    y: rootModel.topPadding + slot.yOffset
                    width: slot.room.width
                    height: slot.fillsHeight ? slot.room.height
                                             : (item ? item.implicitHeight : 0)
                    opacity: slotFade.drawnOpacity
                    enabled: slot.current
                    // made in steps between frames while held back; presented before it is
                    // whole, it is finished at once
                    asynchronous: slot.prepared
                    sourceComponent: root.screens ? root.screens.component(slot.screen) : null
                    transform: Scale {
                        origin.y: 0
                        xScale: 1
                        yScale: slotView.slot.yScale
                    }

                    Binding {
                        target: slotView.slot
                        property: "contentHeight"
                        value: slotView.item ? slotView.item.implicitHeight : 0
                    }

                    FadeCover {
                        id: slotFade
                        fade: slotView.slot.opacity
                        overBlack: island.overBlack && slotView.slot.nothingBeneath
                    }

                    // over the content and whatever of it lies outside its place: over all of
                    // the island (black beneath), whatever the content's move and scale
                    Rectangle {
                        x: -slotView.x
                        y: -slotView.y - island.height
                        width: island.width
                        height: 3 * island.height
                        z: 1
                        color: "black"
                        opacity: slotFade.coverOpacity
                        visible: opacity > 0
                    }
                }
            }
        }

        Loader {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: rootModel.sidePadding
            anchors.rightMargin: rootModel.sidePadding
            height: rootModel.bandHeight
            opacity: contentFade.drawnOpacity
            enabled: rootModel.contentInteractive
            sourceComponent: root.screens ? root.screens.band(rootModel.chromeBand) : null
        }

        // the content's and the band's fade, drawn over them
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: contentFade.coverOpacity
            visible: opacity > 0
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

        // the tooltips and drop-down menus of every screen, above it and inside the outline
        IslandOverlay {
            anchors.fill: parent
            topRadius: island.topRadius
            bottomRadius: island.bottomRadius
            opacity: island.contentOpacity
        }
    }

    // the screens' components (an IslandScreens, typed loosely so that the root view does not
    // compile that file with itself) once loaded and told where they are shown
    property Item screens: null

    Loader {
        active: root.loadsScreens || root.screensNeeded
        asynchronous: !root.screensNeeded
        // a file name, not a type, so that the root view does not compile it with itself
        source: "IslandScreens.qml"
        onLoaded: {
            item.host = root
            root.screens = item
            // kept once loaded: a screen on its way out still needs its component
            root.loadsScreens = true
        }
    }

    Loader {
        active: root.rehearsesFirstOpen && root.screens !== null
        asynchronous: true
        visible: false
        width: root.width
        sourceComponent: root.screens ? root.screens.rehearsal : null
        onLoaded: root.firstOpenRehearsed()
    }
}
