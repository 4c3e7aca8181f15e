import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Brimlet.Chrome
import Brimlet.Onboarding

// The first-run window: five pages, each with its headline, its live demo scene in the
// illustration card, the page's buttons and a row of page dots. Return is the main button, Esc
// closes the window, the arrow keys turn the pages. Turning a page cross-fades its headline and
// card; the new card starts its scene from the beginning, the old one's scene stops once it has
// faded out. The page is laid out for the window's normal size; on a screen too small for it the
// window is smaller (its controller fits it to the screen) and the page scrolls.
Window {
    id: window

    required property OnboardingFlowModel flow

    // which of the two page slots shows the current page
    property int front: 0

    title: "Brimlet"
    // titled and closable, neither minimisable nor resizable
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    width: 560
    height: 720
    // the page in the desktop's colours, light or dark (the demo scenes keep the island's own)
    color: OnboardingLook.page

    function turnPage() {
        window.front = 1 - window.front
        const headline = window.front === 0 ? headlineA : headlineB
        const card = window.front === 0 ? cardA : cardB
        headline.text = window.flow.title
        card.kind = window.flow.illustration
        card.playing = false // a page shown again starts its scene afresh
        card.playing = true
    }

    DragHandler {
        target: null
        onActiveChanged: if (active) window.startSystemMove()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        // a button the keyboard has moved to takes Return; otherwise the page's main button does
        onActivated: {
            const focused = window.activeFocusItem
            if (focused instanceof T.AbstractButton && focused.visible && focused.enabled)
                focused.clicked()
            else
                window.flow.primaryAction()
        }
    }
    Shortcut {
        sequence: "Esc"
        onActivated: window.close()
    }
    Shortcut {
        sequence: "Left"
        onActivated: window.flow.goBack()
    }
    Shortcut {
        sequence: "Right"
        onActivated: window.flow.goForward()
    }

    Connections {
        target: window.flow
        function onIndexChanged() { window.turnPage() }
        function onPageChanged() {
            (window.front === 0 ? headlineA : headlineB).text = window.flow.title
        }
    }

    component Headline: Text {
        id: headline
        property bool current
        textFormat: Text.PlainText
        color: OnboardingLook.headline
        font.pixelSize: 26
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        lineHeightMode: Text.FixedHeight
        lineHeight: metrics.height + 3
        opacity: current ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        FontMetrics {
            id: metrics
            font: headline.font
        }
    }

    component Card: OnboardingIllustrationCard {
        property bool current
        objectName: "illustrationCard"
        opacity: current ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        // the page left stops its scene once it has faded out
        onOpacityChanged: if (opacity === 0 && !current) playing = false
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: page.width
        contentHeight: page.height
        boundsBehavior: Flickable.StopAtBounds
        // the whole page in view: nothing to scroll, and a drag moves the window
        interactive: contentWidth > width || contentHeight > height
        clip: interactive
        // a narrower window starts on the middle of the page: its margins go, not its text
        onWidthChanged: contentX = Math.max(0, (contentWidth - width) / 2)
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AlwaysOff
        }
        ScrollBar.horizontal: ScrollBar {
            policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn
                                                           : ScrollBar.AlwaysOff
        }
        FocusInView {
            flickable: scroller
        }

        Item {
            id: page
            width: Math.max(scroller.width, 560)
            height: Math.max(scroller.height, 720)

            // The spare height goes to the three gaps in equal parts, the top one at least 20
            // points and the others at least 16.
            readonly property real headlineHeight: Math.max(
                headlineA.visible ? headlineA.implicitHeight : 0,
                headlineB.visible ? headlineB.implicitHeight : 0)
            readonly property real fixedHeight: headlineHeight + 380 + block.height + 36
                                                + dots.height + 20
            readonly property real spare: Math.max(0, page.height - fixedHeight)
            readonly property real topGap: Math.max(20, spare / 3)
            readonly property real otherGap: Math.max(16, (spare - topGap) / 2)

            Headline {
                id: headlineA
                x: 36
                y: page.topGap
                width: page.width - 72
                current: window.front === 0
                text: window.flow.title
            }
            Headline {
                id: headlineB
                x: 36
                y: page.topGap
                width: page.width - 72
                current: window.front === 1
            }

            Card {
                id: cardA
                x: 36
                y: page.topGap + page.headlineHeight + page.otherGap
                width: page.width - 72
                height: 380
                current: window.front === 0
                kind: window.flow.illustration
                keyHintKeys: window.flow.keyHintKeys
            }
            Card {
                id: cardB
                x: 36
                y: cardA.y
                width: page.width - 72
                height: 380
                current: window.front === 1
                playing: false
                keyHintKeys: window.flow.keyHintKeys
            }

            // When the page names a hot key that does not open the island, a note over the bottom
            // of the card says so and offers the hot-key settings (where the scene's key hint
            // would show).
            Item {
                id: notice
                x: 36 + 12
                width: page.width - 72 - 24
                height: noticeText.implicitHeight
                        + (chooseKeys.visible ? chooseKeys.height + 6 : 0) + 20
                y: cardA.y + 380 - 12 - height
                visible: window.flow.hotkeyNotice.length > 0

                DemoShadow {
                    anchors.fill: parent
                    anchors.margins: -reach
                    cornerRadius: 14
                    blurRadius: 12
                    offsetY: 3
                    color: Qt.rgba(0, 0, 0, 0.14)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: OnboardingLook.noticeFill
                }
                Column {
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 6
                    Text {
                        id: noticeText
                        width: parent.width
                        text: window.flow.hotkeyNotice
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: OnboardingLook.noticeText
                        font.pixelSize: 12
                    }
                    OnboardingCapsuleButton {
                        id: chooseKeys
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: window.flow.offersHotkeyRecorder
                        text: "Choose a Hot Key…"
                        textColor: OnboardingLook.accentText
                        fillColor: OnboardingLook.accentFill
                        pixelSize: 12
                        capsulePadding: 5
                        onClicked: window.flow.chooseHotkey()
                    }
                }
            }

            Column {
                id: block
                x: 48
                y: cardA.y + 380 + page.otherGap
                width: page.width - 96
                spacing: 12

                OnboardingCapsuleButton {
                    width: parent.width
                    text: window.flow.primaryLabel
                    textColor: OnboardingLook.mainText
                    fillColor: OnboardingLook.mainFill
                    onClicked: window.flow.primaryAction()
                }

                Item {
                    width: parent.width
                    height: back.implicitHeight

                    OnboardingCapsuleButton {
                        id: back
                        width: parent.width
                        text: "Back"
                        textColor: OnboardingLook.backText
                        fillColor: OnboardingLook.backFill
                        opacity: window.flow.showsBack ? 1 : 0
                        enabled: window.flow.showsBack
                        Behavior on opacity { NumberAnimation { duration: 250 } }
                        onClicked: window.flow.goBack()
                    }
                    OnboardingCapsuleButton {
                        anchors.centerIn: parent
                        text: "Skip"
                        textColor: OnboardingLook.quietText
                        pixelSize: 14
                        weight: Font.Medium
                        capsulePadding: 8
                        opacity: window.flow.showsSkip ? 1 : 0
                        enabled: window.flow.showsSkip
                        Behavior on opacity { NumberAnimation { duration: 250 } }
                        onClicked: window.flow.skip()
                    }
                }
            }

            Row {
                id: dots
                anchors.horizontalCenter: parent.horizontalCenter
                y: page.height - 20 - height
                spacing: 8
                Accessible.role: Accessible.Indicator
                Accessible.name: window.flow.dotsAccessibleName

                Repeater {
                    model: window.flow.dots
                    Rectangle {
                        required property bool modelData
                        width: 6
                        height: 6
                        radius: 3
                        color: modelData ? OnboardingLook.currentDot : OnboardingLook.otherDot
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
