import QtQuick
import Brimlet.Chrome
import Brimlet.Onboarding
import Brimlet.Widgets.Views

// The second page's scene: sample questions typed into the open island, each answered with its
// thumbnail, text and card.
Item {
    id: root

    // false: the scene's clock is moved by its owner (recording, tests) instead of real time
    property bool live: true
    readonly property OnboardingAskDemoModel scene: demo
    // the desktop's clock shows the current time, not the recordings' fixed moment
    property bool showsCurrentTime: false

    OnboardingAskDemoModel {
        id: demo
        showsCurrentTime: root.showsCurrentTime
    }

    Component.onCompleted: live ? demo.play() : demo.start()
    Component.onDestruction: demo.stop()

    OnboardingDesktopChrome {
        anchors.fill: parent
        clockText: demo.clockText

        Item {
            id: island
            anchors.horizontalCenter: parent.horizontalCenter
            width: demo.islandWidth
            height: demo.islandHeight
            clip: true

            NotchShape {
                anchors.fill: parent
                // drawn at each frame's size: the scene's clock alone says what a frame shows
                waitsToSettle: false
                topRadius: demo.topRadius
                bottomRadius: demo.bottomRadius
                insetAmount: 0
                fillColor: "black"
            }

            Item {
                id: content
                x: demo.topRadius
                width: island.width - 2 * demo.topRadius
                height: island.height

                // the wing bar
                Item {
                    id: wing
                    x: demo.askInset
                    width: content.width - 2 * demo.askInset
                    height: demo.notchBand

                    DemoIconPair {
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.askPresence
                        visible: opacity > 0
                        first: "checklist"
                        second: "calendar"
                    }
                    DemoIconPair {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.askPresence * (1 - demo.spinnerPresence)
                        visible: opacity > 0
                        first: "clock"
                        second: "square.grid.2x2"
                    }
                    Item {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        opacity: demo.spinnerPresence
                        visible: opacity > 0
                        IslandSpinner {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            phase: demo.spinnerPhase
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                    DemoBackLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: demo.answerPresence
                        visible: opacity > 0
                        title: "Home"
                    }
                }

                DemoAskField {
                    x: demo.askInset
                    y: demo.notchBand
                    width: content.width - 2 * demo.askInset
                    opacity: demo.askPresence
                    visible: opacity > 0
                    text: demo.typed
                }

                // the answer, coming in from the top edge
                Column {
                    id: answer
                    x: demo.askInset
                    y: demo.notchBand - (1 - demo.answerPresence) * height
                    width: content.width - 2 * demo.askInset
                    opacity: demo.answerPresence
                    visible: opacity > 0
                    spacing: 8

                    Text {
                        width: parent.width
                        text: demo.answerQuestion
                        textFormat: Text.PlainText
                        font: IslandStyle.question
                        color: Qt.rgba(1, 1, 1, 0.55)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    Row {
                        width: parent.width
                        spacing: 10
                        OnboardingAnswerThumb {
                            asset: demo.thumbAsset
                            hasAsset: demo.thumbHasAsset
                            systemName: demo.thumbSymbol
                            from: demo.thumbFrom
                            to: demo.thumbTo
                        }
                        Text {
                            width: parent.width - 72 - parent.spacing
                            text: demo.answerText
                            textFormat: Text.StyledText
                            font: IslandStyle.rowPreview
                            color: Qt.rgba(1, 1, 1, 0.92)
                            linkColor: Qt.rgba(0.55, 0.75, 1.0, 1)
                            wrapMode: Text.WordWrap
                            maximumLineCount: 5
                            elide: Text.ElideRight
                        }
                    }

                    // under the answer; it takes no clicks
                    Item {
                        width: parent.width
                        height: Math.max(widgetCard.visible ? widgetCard.implicitHeight : 0,
                                         wikiCard.visible ? wikiCard.implicitHeight : 0,
                                         sportsCard.visible ? sportsCard.implicitHeight : 0,
                                         sourceList.visible ? sourceList.implicitHeight : 0)
                        enabled: false

                        WidgetCardView {
                            id: widgetCard
                            width: parent.width
                            visible: demo.extras === OnboardingAskDemoModel.WidgetCard
                            model: root.scene.widget
                        }
                        OnboardingWikiWidgetCard {
                            id: wikiCard
                            width: parent.width
                            visible: demo.extras === OnboardingAskDemoModel.Wiki
                            title: root.scene.wikiTitle
                            extract: root.scene.wikiExtract
                            portraitAsset: root.scene.wikiPortrait
                        }
                        OnboardingSportsWidgetCard {
                            id: sportsCard
                            width: parent.width
                            visible: demo.extras === OnboardingAskDemoModel.Sports
                            homeTeam: root.scene.sportsHomeTeam
                            awayTeam: root.scene.sportsAwayTeam
                            homeScore: root.scene.sportsHomeScore
                            awayScore: root.scene.sportsAwayScore
                            homeBadge: root.scene.sportsHomeBadge
                            awayBadge: root.scene.sportsAwayBadge
                            status: root.scene.sportsStatus
                            league: root.scene.sportsLeague
                            periodLines: root.scene.sportsPeriodLines
                            meta: root.scene.sportsMeta
                        }
                        OnboardingSourceOptions {
                            id: sourceList
                            width: parent.width
                            visible: demo.extras === OnboardingAskDemoModel.SourceOptions
                            options: root.scene.sourceOptions
                        }
                    }
                }
            }
        }
    }
}
