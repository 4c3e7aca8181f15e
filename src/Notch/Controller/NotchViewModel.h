#pragma once

#include "IslandSizing.h"
#include "IslandState.h"
#include "Notch/Chrome/IslandTransitions.h"
#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"
#include "LLM/LinkPreviewState.h"
#include "NotchGeometry.h"
#include "Platform/Clock.h"
#include "Speech/SpeechError.h"
#include "Storage/HistoryEntry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AnswerLinkPreview;
class AskAgentHandoff;
class AskWidgetTools;
class HistoryStore;
class LLMProvider;
class SpeechEngine;
struct AgentHandoffOutcome;

// What the island's screens show from stores that live elsewhere (mini-apps, tasks,
// calendar, the agent's proposals, live activities, pins). The view-model reads them for its
// sizing and calls them when it navigates; a source left empty counts as an empty store, so the
// island works before those stores are wired in.
struct IslandContentSources {
    std::function<int()> miniAppCount;
    std::function<void()> reloadMiniApps;
    std::function<bool()> hasActiveMiniApp;
    std::function<void()> clearActiveMiniApp;
    std::function<bool()> hasPendingMiniAppInstall;

    std::function<int()> taskCount;
    std::function<void()> reloadTasks;
    std::function<void(const QString &taskId)> focusTask;

    std::function<IslandSizing::CalendarScope()> calendarScope;
    std::function<int()> calendarDayItemCount; // day items plus overdue items
    std::function<void()> reloadCalendar;

    std::function<int()> proposalCount;
    std::function<void()> discardProposals;

    std::function<int()> homeStripActivityCount;
    std::function<int()> pinnedHomeAppCount;
    std::function<int()> homeTodayCount;
};

// The island's main-thread controller: which screen shows, how it opens, closes and is recalled,
// how large it is, the rainbow cue of the closed pill, and the ask: a question streamed into an
// answer with its sources, card and link thumbnail, stored in the answer history. Every timed
// rule runs on Clock::shared(). Changes of animated values are tagged with the transition that
// carries them (layoutTransition, contentTransition, flashTransition, phaseTransition), which the
// views read before they see the new value.
//
// Runs. One question at a time is current: the one whose identifier equals runID(). A new
// question, cancel(), newTopic() and reopening a history entry cancel the running one and renew
// the identifier; every step of a run after a suspension compares it and drops the result of a
// superseded run. Closing the island does not stop a run: it keeps the answer state current
// without changing screen or size, and ends with the ready cue on the closed pill.
class NotchViewModel : public QObject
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
    Q_PROPERTY(QString historyScrollAnchorId READ historyScrollAnchorId NOTIFY historyScrollAnchorIdChanged)

    Q_PROPERTY(double notchWidth READ notchWidth NOTIFY geometryChanged)
    Q_PROPERTY(double notchHeight READ notchHeight NOTIFY geometryChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY geometryChanged)

    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(double askFieldHeight READ askFieldHeight NOTIFY askFieldHeightChanged)
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    Q_PROPERTY(bool isRecordingVoice READ isRecordingVoice NOTIFY isRecordingVoiceChanged)
    Q_PROPERTY(double measuredAnswerHeight READ measuredAnswerHeight NOTIFY measuredAnswerHeightChanged)
    Q_PROPERTY(double miniAppMeasuredHeight READ miniAppMeasuredHeight NOTIFY miniAppMeasuredHeightChanged)
    Q_PROPERTY(double miniAppBodyHeight READ miniAppBodyHeight NOTIFY miniAppBodyHeightChanged)
    Q_PROPERTY(QString miniAppsStatus READ miniAppsStatusText NOTIFY miniAppsStatusChanged)

    // the answer: its sources as [{title, url}], its card in the card's coded form
    // ({"<kind>": {"_0": payload}}, empty object when there is none), its thumbnail
    Q_PROPERTY(QVariantList sources READ sourcesForQml NOTIFY sourcesChanged)
    Q_PROPERTY(QJsonObject widgetCard READ widgetCardForQml NOTIFY widgetCardChanged)
    Q_PROPERTY(bool hasWidgetCard READ hasWidgetCard NOTIFY widgetCardChanged)
    Q_PROPERTY(LinkPreviewKind linkPreviewKind READ linkPreviewKind NOTIFY linkPreviewChanged)
    Q_PROPERTY(QUrl linkPreviewPage READ linkPreviewPage NOTIFY linkPreviewChanged)
    Q_PROPERTY(QImage linkPreviewImage READ linkPreviewImage NOTIFY linkPreviewChanged)
    Q_PROPERTY(bool linkPreviewFadesIn READ linkPreviewFadesIn NOTIFY linkPreviewChanged)
    // "Copied" in place of "Copy answer"; the view shows it with a 150 ms ease-out and hides it
    // with a 200 ms ease-in
    Q_PROPERTY(bool showCopied READ showCopied NOTIFY showCopiedChanged)
    Q_PROPERTY(bool answerCameFromHistory READ answerCameFromHistory WRITE setAnswerCameFromHistory NOTIFY answerCameFromHistoryChanged)
    // the history, oldest first, as [{id, date, question, answer, sessionId, hasCard}]
    Q_PROPERTY(QVariantList entries READ entriesForQml NOTIFY entriesChanged)

    Q_PROPERTY(double launchFlashIntensity READ launchFlashIntensity NOTIFY launchFlashIntensityChanged)
    Q_PROPERTY(double launchFlashPhase READ launchFlashPhase NOTIFY launchFlashPhaseChanged)

    Q_PROPERTY(IslandTransitions::Transition layoutTransition READ layoutTransition NOTIFY layoutTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition contentTransition READ contentTransition NOTIFY contentTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition flashTransition READ flashTransition NOTIFY flashTransitionChanged)
    Q_PROPERTY(IslandTransitions::Transition phaseTransition READ phaseTransition NOTIFY phaseTransitionChanged)

    // derived, for the views and the window controller
    Q_PROPERTY(bool showsIsland READ showsIsland NOTIFY chromeChanged)
    Q_PROPERTY(bool usesExpandedChrome READ usesExpandedChrome NOTIFY chromeChanged)
    Q_PROPERTY(bool forceOpaqueBackground READ forceOpaqueBackground NOTIFY chromeChanged)
    Q_PROPERTY(double hoverAccent READ hoverAccent NOTIFY chromeChanged)
    Q_PROPERTY(bool launchRainbowVisible READ launchRainbowVisible NOTIFY chromeChanged)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY chromeChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY chromeChanged)
    Q_PROPERTY(double panelMaxHeight READ panelMaxHeight NOTIFY chromeChanged)
    Q_PROPERTY(double askHomeIdealHeight READ askHomeIdealHeight NOTIFY chromeChanged)
    Q_PROPERTY(double answerContentWidth READ answerContentWidth NOTIFY chromeChanged)
    Q_PROPERTY(bool answerNeedsScroll READ answerNeedsScroll NOTIFY chromeChanged)
    Q_PROPERTY(bool calendarNeedsScroll READ calendarNeedsScroll NOTIFY chromeChanged)

public:
    using IslandState = ::IslandState;
    using Transition = IslandTransitions::Transition;

    enum class IdleRainbowMode { Once, UntilOpenOrRecallTimeout };
    Q_ENUM(IdleRainbowMode)

    // LinkPreviewState::Kind for the views
    enum class LinkPreviewKind { Loading, Ready, Fallback, None, Reserved };
    Q_ENUM(LinkPreviewKind)

    // How long a closed screen can be brought back by opening the island again.
    static constexpr std::chrono::milliseconds recallWindow{15000};
    // Model turns of one island question when tools are offered (else one).
    static constexpr int askTurnLimit = 4;
    static constexpr std::chrono::milliseconds copiedFeedbackDuration{1600};
    // after an answer's thumbnail has been resolved, one more relayout once it has settled
    static constexpr std::chrono::milliseconds previewSettleDelay{80};
    static constexpr std::chrono::milliseconds readyCueSettleDelay{80};
    static inline const QString loadingCardStatus = QStringLiteral("Loading card…");
    static inline const QString noAnswerText = QStringLiteral("No answer received.");
    // the status line while voice input listens
    static inline const QString listeningStatus = QStringLiteral("Listening…");

    // The provider and the speech engine (either may be null: asking or listening then fails with
    // an error) must outlive the view-model.
    NotchViewModel(const NotchGeometry &geometry, LLMProvider *provider, SpeechEngine *speechEngine,
                   QObject *parent = nullptr);
    ~NotchViewModel() override;

    // the stores behind the screens (see IslandContentSources)
    void setContentSources(IslandContentSources sources);
    const IslandContentSources &contentSources() const { return m_sources; }

    LLMProvider *provider() const { return m_provider; }
    SpeechEngine *speechEngine() const { return m_speechEngine; }

    // What the ask calls on the widget core and the personal agent; both are optional (see
    // AskWidgetTools, AskAgentHandoff) and must outlive the view-model.
    void setWidgetTools(AskWidgetTools *tools) { m_widgetTools = tools; }
    AskWidgetTools *widgetTools() const { return m_widgetTools; }
    void setAgentHandoff(AskAgentHandoff *handoff) { m_agentHandoff = handoff; }
    AskAgentHandoff *agentHandoff() const { return m_agentHandoff; }

    // --- published state
    IslandState state() const { return m_state; }
    std::optional<IslandState> presentedContent() const { return m_presentedContent; }
    IslandState presentedScreen() const { return m_presentedContent.value_or(IslandState::Idle); }
    bool hasPresentedContent() const { return m_presentedContent.has_value(); }
    bool isCollapsing() const { return m_isCollapsing; }
    double contentOpacity() const { return m_contentOpacity; }
    bool expandedShape() const { return m_expandedShape; }
    QSizeF layoutSize() const { return m_layoutSize; }
    bool isHovering() const { return m_isHovering; }
    int askFocusGeneration() const { return m_askFocusGeneration; }
    QString historyScrollAnchorId() const { return m_historyScrollAnchorId; }

    const NotchGeometry &geometry() const { return m_geometry; }
    void setGeometry(const NotchGeometry &geometry);
    double notchWidth() const { return m_geometry.width; }
    double notchHeight() const { return m_geometry.height; }
    bool hasNotch() const { return m_geometry.hasNotch; }

    QString input() const { return m_input; }
    void setInput(const QString &input);
    double askFieldHeight() const { return m_askFieldHeight; }
    QString question() const { return m_question; }
    QString answer() const { return m_answer; }
    std::optional<QString> status() const { return m_status; }
    QString statusText() const { return m_status.value_or(QString()); }
    bool hasStatus() const { return m_status.has_value(); }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }
    bool isStreaming() const { return m_isStreaming; }
    bool isRecordingVoice() const { return m_isRecordingVoice; }
    double measuredAnswerHeight() const { return m_measuredAnswerHeight; }
    double miniAppMeasuredHeight() const { return m_miniAppMeasuredHeight; }
    double miniAppBodyHeight() const { return m_miniAppBodyHeight; }
    std::optional<QString> miniAppsStatus() const { return m_miniAppsStatus; }
    QString miniAppsStatusText() const { return m_miniAppsStatus.value_or(QString()); }

    const QList<SourceLink> &sources() const { return m_answerSources; }
    QVariantList sourcesForQml() const;
    const std::optional<QJsonObject> &widgetCard() const { return m_widgetCard; }
    QJsonObject widgetCardForQml() const { return m_widgetCard.value_or(QJsonObject()); }
    bool hasWidgetCard() const { return m_widgetCard.has_value(); }
    const LinkPreviewState &linkPreview() const;
    LinkPreviewKind linkPreviewKind() const;
    QUrl linkPreviewPage() const;
    QImage linkPreviewImage() const;
    bool linkPreviewFadesIn() const;
    bool showCopied() const { return m_showCopied; }
    bool answerCameFromHistory() const { return m_answerCameFromHistory; }
    void setAnswerCameFromHistory(bool fromHistory);
    const QList<HistoryEntry> &entries() const { return m_entries; }
    QVariantList entriesForQml() const;

    double launchFlashIntensity() const { return m_launchFlashIntensity; }
    double launchFlashPhase() const { return m_launchFlashPhase; }

    Transition layoutTransition() const { return m_layoutTransition; }
    Transition contentTransition() const { return m_contentTransition; }
    Transition flashTransition() const { return m_flashTransition; }
    Transition phaseTransition() const { return m_phaseTransition; }

    QDateTime ignoreOutsideUntil() const { return m_ignoreOutsideUntil; }
    std::optional<QDateTime> collapsedAt() const { return m_collapsedAt; }
    std::optional<IslandState> collapsedFromScreen() const { return m_collapsedFromScreen; }
    bool backgroundAskPending() const { return m_backgroundAskPending; }
    bool didPlayLaunchFlash() const { return m_didPlayLaunchFlash; }

    // the conversation of the current topic (questions and final answers, oldest first)
    const QList<ChatMessage> &messages() const { return m_messages; }
    QUuid askSessionId() const { return m_askSessionId; }
    QUuid runID() const { return m_runID; }
    QUuid previewGeneration() const;
    // the answer history (history.json, at most 500 entries); after a change made through it,
    // setEntries(history().entries()) publishes the result
    HistoryStore &history() { return *m_history; }
    void setEntries(const QList<HistoryEntry> &entries);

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
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void escape();
    Q_INVOKABLE void showApps();
    Q_INVOKABLE void closeApps();
    Q_INVOKABLE void showTasks();
    Q_INVOKABLE void closeTasks();
    Q_INVOKABLE void showCalendar();
    Q_INVOKABLE void closeCalendar() { closeTasks(); }
    Q_INVOKABLE void showHistory();
    Q_INVOKABLE void closeHistory();
    Q_INVOKABLE void focusTaskFromNotification(const QString &taskId);
    Q_INVOKABLE void cancelProposals();

    // --- voice input
    // The ask field fills with what the speech engine hears while the user speaks (each update
    // replaces the whole field), and the question is asked when the recogniser delivers its final,
    // non-empty transcript or when the user presses the microphone button or Return again. Esc and
    // closing the island stop listening without asking. A capture that ends without a usable
    // transcript (nothing heard, a recognition error) or fails to start leaves recording, clears
    // "Listening…" and shows the engine's error. A new capture supersedes the one before it: a
    // superseded or stopped capture never writes the field or asks again.
    //
    // The microphone button: stops and asks what was heard while recording, else starts.
    Q_INVOKABLE void toggleVoiceInput();
    // Starts listening, on the ask home when another screen (history, apps, tasks…) shows.
    // Ignored while an answer streams.
    Q_INVOKABLE void startVoice();
    // Stops listening at once (the engine shuts down in the background) and, with `submit`, asks
    // the trimmed field when a capture was on and the field is not empty.
    Q_INVOKABLE void stopVoice(bool submit);

    // --- sizing operations
    Q_INVOKABLE void relayout(bool animated);
    Q_INVOKABLE void updateMeasuredAnswerHeight(double height);
    Q_INVOKABLE void updateMiniAppMeasuredHeight(double height);
    Q_INVOKABLE void updateAskFieldHeight(double height);
    Q_INVOKABLE void setHovering(bool hovering);
    // Re-lays the island out (animated) while the ask home, thinking or answer screen shows.
    Q_INVOKABLE void refreshAskLayoutForActivities();

    // --- ask
    // The ask field's send action: sends the recorded transcript while voice records, else asks
    // the trimmed input when something is left.
    Q_INVOKABLE void submit();
    // Routes a question to an ordinary ask (a widget question, or the agent switched off) or to
    // the personal agent, and starts its run.
    Q_INVOKABLE void ask(const QString &question);
    Q_INVOKABLE void cancel();
    // A new conversation on the ask home, with the field focused.
    Q_INVOKABLE void newTopic();
    // Closing or closed: nothing of the ask screens is drawn.
    bool isAskChromeCollapsed() const;

    // --- answer actions and history
    Q_INVOKABLE void copyAnswer();
    // Opens the public page of the answer's card and closes the island.
    Q_INVOKABLE void openWidgetSource();
    // Opens a link of the answer (a source chip, a link in the text, the thumbnail's page) and
    // closes the island; only http and https links are opened.
    Q_INVOKABLE void openLink(const QString &url);
    // The card view reports an edited or refreshed card.
    Q_INVOKABLE void updateWidgetCard(const QJsonObject &card);
    // These rewrite history.json and return whether the write succeeded; the entries change
    // either way.
    Q_INVOKABLE bool clearHistory();
    Q_INVOKABLE bool deleteHistoryEntry(const QString &id);
    Q_INVOKABLE bool deleteHistorySession(const QString &sessionId);
    // Shows a stored answer, its conversation rebuilt from its session.
    void openEntry(HistoryEntry entry);
    Q_INVOKABLE void openHistoryEntry(const QString &id);

    // --- rainbow cue
    void playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay);
    // The launch flash, played once when the island's view is first shown.
    Q_INVOKABLE void playLaunchFlashOnce();

    // --- desktop-assistant gateway (wired with the mini-app platform)
    void startClaudeBridgeIfNeeded();
    void stopClaudeBridge();

Q_SIGNALS:
    void stateChanged();
    void presentedContentChanged();
    void isCollapsingChanged();
    void contentOpacityChanged();
    void expandedShapeChanged();
    void layoutSizeChanged();
    void isHoveringChanged();
    void askFocusGenerationChanged();
    void historyScrollAnchorIdChanged();
    void geometryChanged();
    void inputChanged();
    void askFieldHeightChanged();
    void questionChanged();
    void answerChanged();
    void statusChanged();
    void errorMessageChanged();
    void isStreamingChanged();
    void isRecordingVoiceChanged();
    void measuredAnswerHeightChanged();
    void miniAppMeasuredHeightChanged();
    void miniAppBodyHeightChanged();
    void miniAppsStatusChanged();
    void sourcesChanged();
    void widgetCardChanged();
    void linkPreviewChanged();
    void showCopiedChanged();
    void answerCameFromHistoryChanged();
    void entriesChanged();
    void launchFlashIntensityChanged();
    void launchFlashPhaseChanged();
    void layoutTransitionChanged();
    void contentTransitionChanged();
    void flashTransitionChanged();
    void phaseTransitionChanged();
    void chromeChanged();

protected:
    // The answer side of the island, set by the ask pipeline; protected so that pipeline and the
    // tests drive the screens it sizes.
    void setAnswerState(const QString &question, const QString &answer, bool isStreaming);
    void setStatus(const std::optional<QString> &status);
    void setErrorMessage(const std::optional<QString> &message);
    void setRecordingVoice(bool recording);
    void setBackgroundAskPending(bool pending) { m_backgroundAskPending = pending; }
    // A run that ends while the island is closed restarts the recall window with its screen.
    void markCollapsedNow(IslandState screen);
    // The quiet switch the ask pipeline, the agent hand-off and voice input make themselves.
    void switchScreenQuietly(IslandState screen);

private:
    enum class Route { Ask, Agent };
    // Cancels the current run and starts one for the question under a new identifier.
    void startRun(const QString &question, Route route);
    QCoro::Task<> runAgentOrAsk(QString utterance, QUuid id);
    void applyAgentOutcome(const QString &utterance, const AgentHandoffOutcome &outcome);
    void presentHostAgentAnswer(const QString &question, const QString &answer);
    QCoro::Task<> runStructuredWidgetOrAsk(QString question, QUuid id);
    void ensureUserMessage(const QString &question);
    QCoro::Task<> run(ChatRequest request, QUuid id);
    void failRun(const LLMError &error);
    void promoteToAnswering();
    void mergeSources(const QList<SourceLink> &links);
    void finish(const QUuid &id);
    QCoro::Task<> resolvePreviewAfterAnswer(QUuid id, QUuid generation);
    void signalBackgroundAskReady();
    void clearLinkPreview();
    void appendToHistory(const HistoryEntry &entry);
    // the island is closed on a running ask: no screen or size changes
    bool isBackgroundAsk() const;
    bool answerVisible() const;
    // One capture of voice input, current while m_voiceRun equals `run`.
    QCoro::Task<> listen(quint64 run);
    // A capture that ends without asking: not recording any more, with the engine's error shown.
    void endVoiceCapture(const std::optional<SpeechError> &error);

    // A quiet switch sets the content at once and animates outline and size; an animated one
    // swaps everything with the screen-swap spring (unless the desktop asks for less motion).
    void showScreen(IslandState screen, Transition animation, bool animateContent);
    void stopCollapse();
    std::optional<IslandState> recalledScreen() const;
    void runCollapseFade(std::optional<IslandState> closed);
    void cancelLaunchFlash();
    void fadeIdleRainbowOut();
    void startCueWhenSettled(IdleRainbowMode mode, bool reduceMotion, quint64 run);
    void showCue(IdleRainbowMode mode, bool reduceMotion, quint64 run);
    void sweepUntilTimeout(bool reduceMotion, QDateTime deadline, quint64 run);
    bool isClosedAtRest() const;

    // setters that announce each assignment
    void setState(IslandState state);
    void setPresentedContent(std::optional<IslandState> content);
    void setIsCollapsing(bool collapsing);
    void setContentOpacity(double opacity, Transition transition);
    void setExpandedShape(bool expanded, Transition transition);
    void setLayoutSize(const QSizeF &size, Transition transition);
    void setIsHovering(bool hovering);
    void setLaunchFlashIntensity(double intensity, Transition transition);
    void setLaunchFlashPhase(double phase, Transition transition);
    void setLayoutTransition(Transition transition);
    void setContentTransition(Transition transition);
    void bumpAskFocus();
    void setHistoryScrollAnchorId(const QString &id);
    void setMiniAppsStatus(const std::optional<QString> &status);
    void setQuestion(const QString &question);
    void setAnswer(const QString &answer);
    void setStreaming(bool streaming);
    void setAnswerSources(const QList<SourceLink> &sources);
    void setWidgetCard(const std::optional<QJsonObject> &card);
    void setMeasuredAnswerHeight(double height);
    void setShowCopied(bool shown);

    NotchGeometry m_geometry;
    LLMProvider *m_provider = nullptr;
    SpeechEngine *m_speechEngine = nullptr;
    IslandContentSources m_sources;

    IslandState m_state = IslandState::Idle;
    std::optional<IslandState> m_presentedContent;
    bool m_isCollapsing = false;
    double m_contentOpacity = 0;
    bool m_expandedShape = false;
    QSizeF m_layoutSize;
    bool m_isHovering = false;
    int m_askFocusGeneration = 0;
    QString m_historyScrollAnchorId;

    QString m_input;
    double m_askFieldHeight = 40;
    QString m_question;
    QString m_answer;
    std::optional<QString> m_status;
    std::optional<QString> m_errorMessage;
    bool m_isStreaming = false;
    bool m_isRecordingVoice = false;
    double m_measuredAnswerHeight = 0;
    double m_miniAppMeasuredHeight = 0;
    double m_miniAppBodyHeight = 160;
    std::optional<QString> m_miniAppsStatus;

    // the ask
    AskWidgetTools *m_widgetTools = nullptr;
    AskAgentHandoff *m_agentHandoff = nullptr;
    QList<SourceLink> m_answerSources;
    std::optional<QJsonObject> m_widgetCard;
    AnswerLinkPreview *m_linkPreview = nullptr;
    bool m_showCopied = false;
    bool m_answerCameFromHistory = false;
    std::unique_ptr<HistoryStore> m_history;
    QList<HistoryEntry> m_entries;
    QList<ChatMessage> m_messages;
    QUuid m_askSessionId = QUuid::createUuid();
    QUuid m_runID = QUuid::createUuid();
    CancelToken m_task; // cancelled with the run it belongs to
    ScheduledCall m_copiedFeedbackTask;

    // voice input: renewed by every start and stop, so a superseded capture drops its updates
    quint64 m_voiceRun = 0;

    double m_launchFlashIntensity = 0;
    double m_launchFlashPhase = 0;
    bool m_didPlayLaunchFlash = false;
    quint64 m_launchFlashRun = 0;
    ScheduledCall m_launchFlashTask;

    Transition m_layoutTransition = Transition::None;
    Transition m_contentTransition = Transition::None;
    Transition m_flashTransition = Transition::None;
    Transition m_phaseTransition = Transition::None;

    QDateTime m_ignoreOutsideUntil;
    std::optional<QDateTime> m_collapsedAt;
    std::optional<IslandState> m_collapsedFromScreen;
    bool m_backgroundAskPending = false;
    ScheduledCall m_collapseFadeTask;
};
