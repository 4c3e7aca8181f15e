import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// One app of the apps scene's gallery: its title, its sample mini-app and the line under it. An
// app taller than the room the title and the line leave it is drawn smaller, from its top left
// corner, so the line under it stays inside the island.
Column {
    id: page

    required property OnboardingAppsDemoModel scene
    property int variant: 0
    // the height the page may take; 0: as much as it needs
    property real room: 0
    // the gallery shows the variant at its index modulo the five apps
    readonly property int shown: ((variant % 5) + 5) % 5

    spacing: 8

    Text {
        id: title
        text: page.scene.variantTitles[page.shown]
        textFormat: Text.PlainText
        font: IslandStyle.sectionTitle
        color: IslandStyle.primary
    }

    // the five sample apps, the one of the variant shown
    Item {
        id: app
        readonly property real natural: Math.max(focusTimer.visible ? focusTimer.implicitHeight : 0,
                                                 boxBreath.visible ? boxBreath.implicitHeight : 0,
                                                 news.visible ? news.implicitHeight : 0,
                                                 stats.visible ? stats.implicitHeight : 0,
                                                 fx.visible ? fx.implicitHeight : 0)
        readonly property real space: page.room - title.height - footer.height - 2 * page.spacing
        readonly property real fit: page.room > 0 && app.natural > app.space
                                    ? Math.max(app.space, 0) / app.natural : 1

        width: page.width
        height: app.natural * app.fit

        Item {
            width: page.width
            height: app.natural
            scale: app.fit
            transformOrigin: Item.TopLeft

            OnboardingFocusTimerWidget {
                id: focusTimer
                width: parent.width
                visible: page.shown === OnboardingAppsDemoModel.FocusTimer
                seconds: page.scene.timerSeconds
                running: true
                selectedPreset: 45
                ringProgress: page.scene.ringProgress
                previousTimeText: page.scene.previousTimeText
                timeRoll: page.scene.timeRoll
            }
            OnboardingBoxBreathWidget {
                id: boxBreath
                width: parent.width
                visible: page.shown === OnboardingAppsDemoModel.BoxBreath
                phaseLabel: "Inhale"
                secondsLeft: page.scene.breathSeconds
                sideProgress: page.scene.breathProgress
                traceProgress: page.scene.breathTrace
            }
            OnboardingNewsWidget {
                id: news
                width: parent.width
                visible: page.shown === OnboardingAppsDemoModel.WorldNews
                items: page.scene.newsItems
            }
            OnboardingStatsWidget {
                id: stats
                width: parent.width
                visible: page.shown === OnboardingAppsDemoModel.WeeklyStats
                bars: page.scene.statsBars
                days: page.scene.statsDays
            }
            OnboardingFXWidget {
                id: fx
                width: parent.width
                visible: page.shown === OnboardingAppsDemoModel.FxRates
                spark: page.scene.fxSpark
            }
        }
    }

    Text {
        id: footer
        objectName: "galleryFooter"
        text: "Anything you describe in Claude can become an app."
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: Qt.rgba(1, 1, 1, 0.4)
    }

}
