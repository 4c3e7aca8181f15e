import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding

// One app of the apps scene's gallery: its title, its sample mini-app and the line under it.
Column {
    id: page

    required property OnboardingAppsDemoModel scene
    property int variant: 0
    // the gallery shows the variant at its index modulo the five apps
    readonly property int shown: ((variant % 5) + 5) % 5

    spacing: 8

    Text {
        text: page.scene.variantTitles[page.shown]
        textFormat: Text.PlainText
        font: IslandStyle.sectionTitle
        color: IslandStyle.primary
    }

    // the five sample apps, the one of the variant shown
    Item {
        width: page.width
        height: Math.max(focusTimer.visible ? focusTimer.implicitHeight : 0,
                         boxBreath.visible ? boxBreath.implicitHeight : 0,
                         news.visible ? news.implicitHeight : 0,
                         stats.visible ? stats.implicitHeight : 0,
                         fx.visible ? fx.implicitHeight : 0)

        OnboardingFocusTimerWidget {
            id: focusTimer
            width: parent.width
            visible: page.shown === OnboardingAppsDemoModel.FocusTimer
            seconds: page.scene.timerSeconds
            running: true
            selectedPreset: 45
            ringProgress: page.scene.ringProgress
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

    Text {
        text: "Anything you describe in Claude can become an app."
        textFormat: Text.PlainText
        font: IslandStyle.rowMeta
        color: Qt.rgba(1, 1, 1, 0.4)
    }

}
