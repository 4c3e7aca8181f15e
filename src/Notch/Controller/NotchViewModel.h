#pragma once

#include "AgentIslands.h"
#include "AnswerActions.h"
#include "AnswerLinkPreview.h"
#include "AskPipeline.h"
#include "ClaudeBridge.h"
#include "IdleRainbowCue.h"
#include "IslandNavigation.h"
#include "IslandServices.h"
#include "IslandSizing.h"
#include "IslandState.h"
#include "MiniAppHost.h"
#include "Chrome/IslandTransitions.h"
#include "NotchGeometry.h"
#include "Platform/Time/Clock.h"
#include "VoiceInput.h"

#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AskAgentHandoff;
class AskWidgetTools;
class LLMProvider;
class SpeechEngine;

// The island's main-thread controller: which screen shows, how it opens, closes and is recalled,
// and how large it is. Every timed rule runs on Clock::shared(). Changes of animated values are
// tagged with the transition that carries them (layoutTransition, contentTransition), which the
// views read before they see the new value.
//
// What the island does on its screens lives in its parts, each a published sub-object: the
// rainbow cue of the closed pill (idleRainbowCue), the ask with its runs and history entries
// (askPipeline), the actions on an answer and the history (answerActions), the answer's link
// thumbnail (answerLinkPreview), voice input (voiceInput) and the mini-apps (miniAppHost). The parts reach the state machine
// through IslandNavigation, which the view-model implements; the operations other subsystems
// call and the state they read stay available here.
class NotchViewModel : public QObject, public IslandNavigation
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island's view-model is created by the application.")

    Q_PROPERTY(IslandStateType::IslandState state READ state NOTIFY stateChanged)
    Q_PROPERTY(IslandStateType::IslandState presentedScreen READ presentedScreen NOTIFY presentedContentChanged)
    Q_PROPERTY(bool hasPresentedContent READ hasPresentedContent NOTIFY presentedContentChanged)
    Q_PROPERTY(bool isCollapsing READ isCollapsing NOTIFY isCollapsingChanged)
    Q_PROPERTY(double contentOpacity READ contentOpacity NOTIFY contentOpacityChanged)
    Q_PROPERTY(bool expandedShape READ expandedShape NOTIFY expandedShapeChanged)
    Q_PROPERTY(QSizeF layoutSize READ layoutSize NOTIFY layoutSizeChanged)
    Q_PROPERTY(bool isHovering READ isHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(int askFocusGeneration READ askFocusGeneration NOTIFY askFocusGenerationChanged)
    Q_PROPERTY(
        int askCaretEndGeneration READ askCaretEndGeneration NOTIFY askCaretEndGenerationChanged)

    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geometryChanged)
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY geometryChanged)

    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(double askFieldHeight READ askFieldHeight NOTIFY askFieldHeightChanged)
    Q_PROPERTY(double measuredAnswerHeight READ measuredAnswerHeight NOTIFY measuredAnswerHeightChanged)

    Q_PROPERTY(IslandTransitions::Transition layoutTransition READ layoutTransition NOTIFY layoutTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition contentTransition READ contentTransition NOTIFY contentTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition screenTransition READ screenTransition NOTIFY
                   presentedContentChanged)

    // derived, for the views and the window controller
    Q_PROPERTY(bool showsIsland READ showsIsland NOTIFY chromeChanged)
    Q_PROPERTY(bool usesExpandedChrome READ usesExpandedChrome NOTIFY chromeChanged)
    Q_PROPERTY(bool forceOpaqueBackground READ forceOpaqueBackground NOTIFY chromeChanged)
    Q_PROPERTY(double hoverAccent READ hoverAccent NOTIFY chromeChanged)
    Q_PROPERTY(bool launchRainbowVisible READ launchRainbowVisible NOTIFY chromeChanged)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY chromeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY chromeChanged)

    // the parts
    Q_PROPERTY(IdleRainbowCue *idleRainbowCue READ idleRainbowCue CONSTANT)
    Q_PROPERTY(AskPipeline *askPipeline READ askPipeline CONSTANT)
    Q_PROPERTY(AnswerActions *answerActions READ answerActions CONSTANT)
    Q_PROPERTY(AnswerLinkPreview *answerLinkPreview READ answerLinkPreview CONSTANT)
    Q_PROPERTY(VoiceInput *voiceInput READ voiceInput CONSTANT)
    Q_PROPERTY(AgentIslands *agentIslands READ agentIslands CONSTANT)
    Q_PROPERTY(MiniAppHost *miniAppHost READ miniAppHost CONSTANT)

public:
    using IslandState = ::IslandState;
    using Transition = IslandTransitions::Transition;
    using IdleRainbowMode = IdleRainbowCue::IdleRainbowMode;
    using LinkPreviewKind = AnswerLinkPreview::LinkPreviewKind;

    // How long a closed screen can be brought back by opening the island again.
    static constexpr std::chrono::milliseconds recallWindow{15000};

    // The services, the provider and the speech engine (either may be null: asking or listening
    // then fails with an error) must outlive the view-model.
    NotchViewModel(const NotchGeometry &geometry, const IslandServices &services,
                   LLMProvider *provider = nullptr, SpeechEngine *speechEngine = nullptr,
                   QObject *parent = nullptr);
    ~NotchViewModel() override;

    IdleRainbowCue *idleRainbowCue() const { return m_idleRainbowCue.get(); }
    AskPipeline *askPipeline() const { return m_askPipeline.get(); }
    AnswerActions *answerActions() const { return m_answerActions.get(); }
    AnswerLinkPreview *answerLinkPreview() const { return m_askPipeline->linkPreview(); }
    VoiceInput *voiceInput() const { return m_voiceInput.get(); }
    // the tasks and calendar islands, the home's list of today's tasks and the proposals
    AgentIslands *agentIslands() const { return m_agentIslands.get(); }
    // the installed apps, the open one, pins, deletes and installs, a page's requests
    MiniAppHost *miniAppHost() const { return m_miniAppHost.get(); }
    // the parts, for those who follow their changes
    QList<QObject *> parts() const;

    LLMProvider *provider() const { return m_askPipeline->provider(); }
    SpeechEngine *speechEngine() const { return m_voiceInput->speechEngine(); }
    // What the ask calls on the widget core and the personal agent (see AskPipeline).
    void setWidgetTools(AskWidgetTools *tools) { m_askPipeline->setWidgetTools(tools); }
    AskWidgetTools *widgetTools() const { return m_askPipeline->widgetTools(); }
    void setAgentHandoff(AskAgentHandoff *handoff) { m_askPipeline->setAgentHandoff(handoff); }
    AskAgentHandoff *agentHandoff() const { return m_askPipeline->agentHandoff(); }

    // --- published state
    IslandState state() const override { return m_state; }
    std::optional<IslandState> presentedContent() const override { return m_presentedContent; }
    IslandState presentedScreen() const { return m_presentedContent.value_or(IslandState::Idle); }
    bool hasPresentedContent() const { return m_presentedContent.has_value(); }
    bool isCollapsing() const override { return m_isCollapsing; }
    double contentOpacity() const { return m_contentOpacity; }
    bool expandedShape() const { return m_expandedShape; }
    QSizeF layoutSize() const { return m_layoutSize; }
    bool isHovering() const { return m_isHovering; }
    int askFocusGeneration() const { return m_askFocusGeneration; }
    // raised each time the ask field's caret is to go after its last character
    int askCaretEndGeneration() const { return m_askCaretEndGeneration; }

    const NotchGeometry &geometry() const { return m_geometry; }
    void setGeometry(const NotchGeometry &geometry);
    double notchWidth() const { return m_geometry.width; }
    double notchHeight() const { return m_geometry.height; }
    bool hasNotch() const { return m_geometry.hasNotch; }

    QString input() const override { return m_input; }
    void setInput(const QString &input) override;
    double askFieldHeight() const { return m_askFieldHeight; }
    double measuredAnswerHeight() const { return m_measuredAnswerHeight; }
    double miniAppMeasuredHeight() const { return m_miniAppHost->miniAppMeasuredHeight(); }
    double miniAppBodyHeight() const { return m_miniAppHost->miniAppBodyHeight(); }
    std::optional<QString> miniAppsStatus() const { return m_miniAppHost->miniAppsStatus(); }

    Transition layoutTransition() const { return m_layoutTransition; }
    Transition contentTransition() const { return m_contentTransition; }
    // What carried the last change of the presented screen: ScreenSwap for an animated switch,
    // None when the content changed at once (opening, closing, a quiet switch, reduced motion).
    Transition screenTransition() const { return m_screenTransition; }

    // On Clock::elapsed(): setting the system clock back changes neither.
    std::optional<std::chrono::milliseconds> ignoreOutsideUntil() const
    {
        return m_ignoreOutsideUntil;
    }
    std::optional<std::chrono::milliseconds> collapsedAt() const { return m_collapsedAt; }
    std::optional<IslandState> collapsedFromScreen() const override
    {
        return m_collapsedFromScreen;
    }
    bool backgroundAskPending() const override { return m_backgroundAskPending; }

    // --- the parts' state, as other subsystems read it
    QString question() const { return m_askPipeline->question(); }
    QString answer() const { return m_askPipeline->answer(); }
    std::optional<QString> status() const { return m_askPipeline->status(); }
    QString statusText() const { return m_askPipeline->statusText(); }
    bool hasStatus() const { return m_askPipeline->hasStatus(); }
    std::optional<QString> errorMessage() const { return m_askPipeline->errorMessage(); }
    QString errorText() const { return m_askPipeline->errorText(); }
    bool hasError() const { return m_askPipeline->hasError(); }
    bool isStreaming() const { return m_askPipeline->isStreaming(); }
    const QList<SourceLink> &sources() const { return m_askPipeline->sources(); }
    const std::optional<QJsonObject> &widgetCard() const { return m_askPipeline->widgetCard(); }
    bool answerCameFromHistory() const { return m_askPipeline->answerCameFromHistory(); }
    const QList<ChatMessage> &messages() const { return m_askPipeline->messages(); }
    QUuid askSessionId() const { return m_askPipeline->askSessionId(); }
    QUuid runID() const { return m_askPipeline->runID(); }
    const LinkPreviewState &linkPreview() const { return answerLinkPreview()->state(); }
    LinkPreviewKind linkPreviewKind() const { return answerLinkPreview()->linkPreviewKind(); }
    QUuid previewGeneration() const { return answerLinkPreview()->generation(); }
    bool showCopied() const { return m_answerActions->showCopied(); }
    const QList<HistoryEntry> &entries() const { return m_answerActions->entries(); }
    QString historyScrollAnchorId() const { return m_answerActions->historyScrollAnchorId(); }
    HistoryStore &history() { return m_answerActions->history(); }
    bool isRecordingVoice() const { return m_voiceInput->isRecordingVoice(); }
    double launchFlashIntensity() const { return m_idleRainbowCue->launchFlashIntensity(); }
    double launchFlashPhase() const { return m_idleRainbowCue->launchFlashPhase(); }
    bool didPlayLaunchFlash() const { return m_idleRainbowCue->didPlayLaunchFlash(); }

    // --- derived
    bool showsIsland() const;
    bool usesExpandedChrome() const;
    bool forceOpaqueBackground() const;
    double hoverAccent() const;
    bool launchRainbowVisible() const;
    // the outline's corner radii: the open island's, or the pill's growing with hover and cue
    double topRadius() const;
    double bottomRadius() const;

    // --- sizing
    IslandSizing::Input sizingInput() const;
    QSizeF size(IslandState screen) const { return IslandSizing::size(screen, sizingInput()); }
    QSizeF targetIslandSize() const { return IslandSizing::target(sizingInput()); }
    double panelMaxHeight() const { return IslandSizing::panelMaxHeight(sizingInput()); }
    double askHomeIdealHeight() const { return IslandSizing::askHomeIdealHeight(sizingInput()); }
    double answerChrome() const { return IslandSizing::answerChrome(sizingInput()); }
    double answerEstimatedHeight() const { return IslandSizing::answerEstimatedHeight(sizingInput()); }
    double answerContentWidth() const { return IslandSizing::answerContentWidth(sizingInput()); }
    bool answerNeedsScroll() const { return IslandSizing::answerNeedsScroll(sizingInput()); }
    bool calendarNeedsScroll() const { return IslandSizing::calendarNeedsScroll(sizingInput()); }
    double idleGrow() const { return IslandSizing::idleGrow(sizingInput()); }

    // --- navigation
    Q_INVOKABLE void open();
    Q_INVOKABLE void collapse() override;
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void escape();
    Q_INVOKABLE void showApps() override;
    Q_INVOKABLE void closeApps();
    Q_INVOKABLE void showTasks() override;
    Q_INVOKABLE void closeTasks();
    Q_INVOKABLE void showCalendar();
    Q_INVOKABLE void closeCalendar() { closeTasks(); }
    Q_INVOKABLE void showHistory();
    Q_INVOKABLE void closeHistory();
    Q_INVOKABLE void focusTaskFromNotification(const QString &taskId);
    // "Discard proposals", "Cancel" and Esc on the proposals: empties the draft, back to the ask.
    // A confirmation that is running goes on.
    Q_INVOKABLE void cancelProposals();

    // --- sizing operations
    Q_INVOKABLE void relayout(bool animated) override;
    Q_INVOKABLE void updateMeasuredAnswerHeight(double height);
    // The answer's card as its view laid it out: the island is sized with this height, not the
    // kind's estimate, while the card is the one shown.
    Q_INVOKABLE void updateMeasuredCardHeight(const QJsonObject &card, double height);
    // The tasks screen's natural height: the island is at least this tall while it lists none.
    Q_INVOKABLE void updateMeasuredTasksHeight(double height);
    Q_INVOKABLE void updateMiniAppMeasuredHeight(double height);
    Q_INVOKABLE void updateAskFieldHeight(double height);
    Q_INVOKABLE void setHovering(bool hovering);
    // Re-lays the island out (animated) while the ask home, thinking or answer screen shows.
    Q_INVOKABLE void refreshAskLayoutForActivities();

    // --- the parts' operations others call
    // The ask field's send action: sends the recorded transcript while voice records, else asks
    // the trimmed input when something is left.
    Q_INVOKABLE void submit();
    void ask(const QString &question) { m_askPipeline->ask(question); }
    void confirmProposals() { m_askPipeline->confirmProposals(); }
    void cancel() { m_askPipeline->cancel(); }
    void newTopic() { m_askPipeline->newTopic(); }
    void toggleVoiceInput() { m_voiceInput->toggleVoiceInput(); }
    void startVoice() { m_voiceInput->startVoice(); }
    void stopVoice(bool submit) { m_voiceInput->stopVoice(submit); }
    void copyAnswer() { m_answerActions->copyAnswer(); }
    void openWidgetSource() { m_answerActions->openWidgetSource(); }
    void openLink(const QString &url) { m_answerActions->openLink(url); }
    void updateWidgetCard(const QJsonObject &card) { m_answerActions->updateWidgetCard(card); }
    bool clearHistory() { return m_answerActions->clearHistory(); }
    bool deleteHistoryEntry(const QString &id) { return m_answerActions->deleteHistoryEntry(id); }
    bool deleteHistorySession(const QString &sessionId)
    {
        return m_answerActions->deleteHistorySession(sessionId);
    }
    void openEntry(HistoryEntry entry) { m_answerActions->openEntry(std::move(entry)); }
    void openHistoryEntry(const QString &id) { m_answerActions->openHistoryEntry(id); }
    void setEntries(const QList<HistoryEntry> &entries) { m_answerActions->setEntries(entries); }
    void setAnswerCameFromHistory(bool fromHistory)
    {
        m_askPipeline->setAnswerCameFromHistory(fromHistory);
    }
    void playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay)
    {
        m_idleRainbowCue->playIdleRainbowCue(mode, settleDelay);
    }
    void playLaunchFlashOnce() { m_idleRainbowCue->playLaunchFlashOnce(); }

    // --- desktop-assistant gateway into the mini-app host
    void startClaudeBridgeIfNeeded() { m_claudeBridge->startIfNeeded(); }
    void stopClaudeBridge() { m_claudeBridge->stop(); }
    ClaudeBridge *claudeBridge() const { return m_claudeBridge.get(); }

Q_SIGNALS:
    void stateChanged();
    void presentedContentChanged();
    void isCollapsingChanged();
    void contentOpacityChanged();
    void expandedShapeChanged();
    void layoutSizeChanged();
    void isHoveringChanged();
    void askFocusGenerationChanged();
    void askCaretEndGenerationChanged();
    void geometryChanged();
    void inputChanged();
    void askFieldHeightChanged();
    void measuredAnswerHeightChanged();
    void layoutTransitionChanged();
    void contentTransitionChanged();
    // Anything the derived chrome and the sizing read has changed, here or in a part.
    void chromeChanged();

private:
    // IslandNavigation, for the parts
    void showScreen(IslandState screen, Transition animation, bool animateContent) override;
    void switchScreenQuietly(IslandState screen) override;
    void stopCollapse() override;
    void bumpAskFocus() override;
    void placeAskCaretAtEnd() override;
    void resizeClosedPill(Transition transition) override;
    void resetMeasuredAnswerHeight() override { setMeasuredAnswerHeight(0); }
    void setBackgroundAskPending(bool pending) override { m_backgroundAskPending = pending; }
    void markCollapsedNow(IslandState screen) override;
    void forgetCollapsedScreen() override;
    void reloadTaskModels() override;
    void ignoreOutsideFor(std::chrono::milliseconds grace) override;
    double screenHeight() const override { return m_geometry.screenFrame.height(); }
    bool showsClosedIsland() const override { return m_geometry.hasNotch; }

    std::optional<IslandState> recalledScreen() const;
    void runCollapseFade(std::optional<IslandState> closed);
    bool isClosedAtRest() const;

    // setters that announce each assignment
    void setState(IslandState state);
    // Presents `screen` and takes it as the state, in one step.
    void setScreen(IslandState screen, Transition transition = Transition::None);
    void setPresentedContent(std::optional<IslandState> content,
                             Transition transition = Transition::None);
    void setIsCollapsing(bool collapsing);
    void setContentOpacity(double opacity, Transition transition);
    void setExpandedShape(bool expanded, Transition transition);
    void setLayoutSize(const QSizeF &size, Transition transition);
    void setIsHovering(bool hovering);
    void setLayoutTransition(Transition transition);
    void setContentTransition(Transition transition);
    void setMeasuredAnswerHeight(double height);

    NotchGeometry m_geometry;
    MotionPreference &m_motion;

    IslandState m_state = IslandState::Idle;
    std::optional<IslandState> m_presentedContent;
    bool m_isCollapsing = false;
    double m_contentOpacity = 0;
    bool m_expandedShape = false;
    QSizeF m_layoutSize;
    bool m_isHovering = false;
    int m_askFocusGeneration = 0;
    int m_askCaretEndGeneration = 0;

    QString m_input;
    double m_askFieldHeight = 40;
    double m_measuredAnswerHeight = 0;
    struct MeasuredCard
    {
        QJsonObject card;
        double height = 0;
        bool operator==(const MeasuredCard &) const = default;
    };
    std::optional<MeasuredCard> m_measuredCard;
    double m_measuredTasksHeight = 0;

    Transition m_layoutTransition = Transition::None;
    Transition m_contentTransition = Transition::None;
    Transition m_screenTransition = Transition::None;

    std::optional<std::chrono::milliseconds> m_ignoreOutsideUntil;
    std::optional<std::chrono::milliseconds> m_collapsedAt;
    std::optional<IslandState> m_collapsedFromScreen;
    bool m_backgroundAskPending = false;
    ScheduledCall m_collapseFadeTask;

    std::unique_ptr<AgentIslands> m_agentIslands;
    // The parts go first when the view-model goes, while the state they reach is still whole.
    std::unique_ptr<IdleRainbowCue> m_idleRainbowCue;
    std::unique_ptr<AskPipeline> m_askPipeline;
    std::unique_ptr<AnswerActions> m_answerActions;
    std::unique_ptr<VoiceInput> m_voiceInput;
    std::unique_ptr<MiniAppHost> m_miniAppHost;
    std::unique_ptr<ClaudeBridge> m_claudeBridge; // routes into the host: goes before it
};
