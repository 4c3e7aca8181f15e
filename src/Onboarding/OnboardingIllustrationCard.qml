import QtQuick
import Brimlet.Onboarding

// The framed live picture of an onboarding page: the page's demo scene on its mock desktop, 380
// points high, with a thin light rim and a soft shadow. Every card starts its scene afresh, its
// desktop's clock showing the current time.
Item {
    id: card

    property int kind: OnboardingIllustration.Island
    // the keys the island scene's hint shows
    property var keyHintKeys: ["Alt", "Space"]
    // false: no scene runs (a card faded out of view)
    property bool playing: true
    readonly property bool square: OnboardingDemoSwitches.preferSquareChrome
    readonly property real cornerRadius: square ? 0 : 28

    implicitHeight: 380

    DemoShadow {
        anchors.fill: parent
        anchors.margins: -reach
        cornerRadius: card.cornerRadius
        blurRadius: 24
        offsetY: 10
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Loader {
        id: scene
        anchors.fill: parent
        active: card.playing
        sourceComponent: card.kind === OnboardingIllustration.Island ? islandScene
                         : card.kind === OnboardingIllustration.Ask ? askScene
                         : card.kind === OnboardingIllustration.Tasks ? tasksScene
                         : card.kind === OnboardingIllustration.Apps ? appsScene
                         : readyScene
    }

    Binding {
        target: scene.item
        property: "keyHintKeys"
        value: card.keyHintKeys
        when: card.kind === OnboardingIllustration.Island && scene.status === Loader.Ready
    }

    Rectangle {
        anchors.fill: parent
        visible: !card.square
        radius: card.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.55)
        antialiasing: true
    }

    Component {
        id: islandScene
        OnboardingIslandDemo {
            showsCurrentTime: true
        }
    }
    Component {
        id: askScene
        OnboardingAskDemo {
            showsCurrentTime: true
        }
    }
    Component {
        id: tasksScene
        OnboardingTasksDemo {
            showsCurrentTime: true
        }
    }
    Component {
        id: appsScene
        OnboardingAppsDemo {
            showsCurrentTime: true
        }
    }
    Component {
        id: readyScene
        OnboardingSettingsDemo {
            showsCurrentTime: true
        }
    }
}
