#include "NotchViewModel.h"

#include "AskWidgetTools.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Storage/HistoryStore.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Outside clicks, typing and loss of focus are ignored this long after these moves.
constexpr auto openGrace = 450ms;
constexpr auto screenGrace = 350ms;
constexpr auto focusTaskGrace = 500ms;

// the collapse: content fade, then the outline shrinking back to the pill
constexpr auto contentFadeDuration = 180ms;
constexpr auto shrinkDuration = 340ms;
// after opening on a screen other than the ask home, one re-layout once its content has settled
constexpr auto openSettleDelay = 40ms;

constexpr double sizeTolerance = 0.5;
constexpr double measuredFloor = 48;

// Intervals are measured on the clock that never goes back.
std::chrono::milliseconds elapsed()
{
    return Clock::shared().elapsed();
}

bool isAskScreen(IslandState state)
{
    return state == IslandState::Listening || state == IslandState::Thinking
           || state == IslandState::Answering;
}

} // namespace

NotchViewModel::NotchViewModel(const NotchGeometry &geometry, const IslandServices &services,
                               LLMProvider *provider, SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_geometry(geometry)
    , m_motion(services.motion)
    , m_agentIslands(std::make_unique<AgentIslands>(services.agent))
    , m_idleRainbowCue(std::make_unique<IdleRainbowCue>(*this, services.motion))
    , m_askPipeline(std::make_unique<AskPipeline>(*this, provider, services.linkPreviews))
    , m_answerActions(std::make_unique<AnswerActions>(*this, *m_askPipeline, services.urls))
    , m_voiceInput(std::make_unique<VoiceInput>(*this, *m_askPipeline, speechEngine))
    , m_miniAppHost(std::make_unique<MiniAppHost>(*this, services.miniApps, provider))
    , m_claudeBridge(std::make_unique<ClaudeBridge>(*m_miniAppHost))
{
    // What a part changes of the sizing or the derived chrome.
    auto chrome = [this] { Q_EMIT chromeChanged(); };
    connect(m_idleRainbowCue.get(), &IdleRainbowCue::launchFlashIntensityChanged, this, chrome);
    const AskPipeline *pipeline = m_askPipeline.get();
    for (auto signal : {&AskPipeline::answerChanged, &AskPipeline::isStreamingChanged,
                        &AskPipeline::sourcesChanged, &AskPipeline::widgetCardChanged,
                        &AskPipeline::statusChanged, &AskPipeline::errorMessageChanged})
        connect(pipeline, signal, this, chrome);
    connect(answerLinkPreview(), &AnswerLinkPreview::stateChanged, this, chrome);
    // the history screen follows its entries (a Clear empties it while it shows)
    connect(m_answerActions.get(), &AnswerActions::entriesChanged, this, [this] {
        Q_EMIT chromeChanged();
        if (m_state == IslandState::History && !m_isCollapsing)
            relayout(true);
    });
    const MiniAppHost *host = m_miniAppHost.get();
    for (auto signal : {&MiniAppHost::miniAppsChanged, &MiniAppHost::miniAppsStatusChanged,
                        &MiniAppHost::pendingMiniAppInstallChanged,
                        &MiniAppHost::miniAppBodyHeightChanged,
                        &MiniAppHost::miniAppMeasuredHeightChanged, &MiniAppHost::pinnedIdsChanged,
                        &MiniAppHost::homeStripChanged})
        connect(host, signal, this, chrome);

    // A finished answer goes into the history; one that finished with the island closed shows
    // the ready cue.
    connect(pipeline, &AskPipeline::answerToStore, m_answerActions.get(),
            &AnswerActions::appendToHistory);
    connect(pipeline, &AskPipeline::backgroundAnswerReady, m_idleRainbowCue.get(), [this] {
        m_idleRainbowCue->playIdleRainbowCue(IdleRainbowMode::UntilOpenOrRecallTimeout,
                                             IdleRainbowCue::readyCueSettleDelay);
    });

    // The agent's screens change the island's size with their content; the calendar opens the
    // tasks island.
    AgentIslands *agentIslands = m_agentIslands.get();
    connect(agentIslands, &AgentIslands::contentChanged, this, [this] {
        Q_EMIT chromeChanged();
        if (!m_isCollapsing)
            relayout(true);
    });
    connect(agentIslands, &AgentIslands::homeTodayCountChanged, this,
            &NotchViewModel::refreshAskLayoutForActivities);
    connect(agentIslands, &AgentIslands::openTasksRequested, this, &NotchViewModel::showTasks);
    connect(agentIslands, &AgentIslands::focusTaskRequested, this,
            &NotchViewModel::focusTaskFromNotification);

    // The closed pill without growth; the island starts closed.
    m_layoutSize = QSizeF(IslandSizing::closedWidth(geometry), IslandSizing::closedHeight(geometry));
}

NotchViewModel::~NotchViewModel() = default;

QList<QObject *> NotchViewModel::parts() const
{
    return {idleRainbowCue(), askPipeline(), answerActions(), answerLinkPreview(), voiceInput(),
            miniAppHost()};
}

// --- derived

bool NotchViewModel::showsIsland() const
{
    return m_state != IslandState::Idle || showsClosedIsland();
}

bool NotchViewModel::usesExpandedChrome() const
{
    return m_state != IslandState::Idle || m_isCollapsing
           || (m_presentedContent && *m_presentedContent != IslandState::Idle);
}

bool NotchViewModel::forceOpaqueBackground() const
{
    return m_isCollapsing || (!m_presentedContent && m_state == IslandState::Idle);
}

double NotchViewModel::hoverAccent() const
{
    const bool accent = m_isHovering && m_state == IslandState::Idle && !m_isCollapsing
                        && !usesExpandedChrome();
    return accent ? 1 : 0;
}

bool NotchViewModel::launchRainbowVisible() const
{
    return isClosedAtRest() && m_idleRainbowCue->launchFlashIntensity() > 0.001;
}

double NotchViewModel::topRadius() const
{
    return m_expandedShape ? 19 : 6 + 6 * idleGrow();
}

double NotchViewModel::bottomRadius() const
{
    return m_expandedShape ? 34 : 14 + 6 * idleGrow();
}

bool NotchViewModel::isClosedAtRest() const
{
    return m_state == IslandState::Idle && !m_presentedContent && !m_isCollapsing;
}

IslandSizing::Input NotchViewModel::sizingInput() const
{
    IslandSizing::Input in;
    in.geometry = m_geometry;
    in.state = m_state;
    in.presentedContent = m_presentedContent;
    in.isCollapsing = m_isCollapsing;
    in.expandedShape = m_expandedShape;
    in.isHovering = m_isHovering;
    in.launchFlashIntensity = m_idleRainbowCue->launchFlashIntensity();
    in.askFieldHeight = m_askFieldHeight;
    in.measuredAnswerHeight = m_measuredAnswerHeight;
    const MiniAppHost &apps = *m_miniAppHost;
    in.miniAppMeasuredHeight = apps.miniAppMeasuredHeight();
    in.miniAppBodyHeight = apps.miniAppBodyHeight();
    in.homeStripActivityCount = apps.homeStripActivityCount();
    in.pinnedHomeAppCount = int(apps.pinnedHomeMiniApps().size());
    in.miniAppCount = apps.miniAppCount();
    in.hasMiniAppsStatus = apps.hasMiniAppsStatus();
    in.hasPendingMiniAppInstall = apps.hasPendingInstall();
    in.pendingInstallReplaces
        = apps.hasPendingInstall() && apps.pendingMiniAppInstall()->replacedManifest.has_value();
    const AgentIslands &agent = *m_agentIslands;
    in.homeTodayCount = agent.homeTodayCount();
    const AskPipeline &ask = *m_askPipeline;
    in.hasStatus = ask.hasStatus();
    in.hasError = ask.hasError();
    in.answer = ask.answer();
    in.answerLinksWebPage = ask.answerLinksWebPage();
    in.hasSources = !ask.sources().isEmpty();
    in.hasLinkPreview = linkPreview().kind() != LinkPreviewState::Kind::None;
    in.isStreaming = ask.isStreaming();
    // the card as laid out once its view has measured it, its kind's estimate until then
    if (ask.widgetCard() && m_measuredCard && m_measuredCard->card == *ask.widgetCard())
        in.widgetCardHeight = m_measuredCard->height;
    else if (ask.widgetCard() && ask.widgetTools())
        in.widgetCardHeight = ask.widgetTools()->estimatedHeight(*ask.widgetCard());
    in.historyEntryCount = int(m_answerActions->entries().size());
    in.taskCount = agent.taskCount();
    in.measuredTasksHeight = m_measuredTasksHeight;
    in.calendarScope = agent.calendarScope();
    in.calendarDayItemCount = agent.calendarDayItemCount();
    in.proposalCount = agent.proposalCount();
    return in;
}

// --- navigation

void NotchViewModel::open()
{
    m_idleRainbowCue->cancelLaunchFlash();
    m_collapseFadeTask.cancel();
    setIsCollapsing(false);
    m_askPipeline->setErrorMessage(std::nullopt);
    m_askPipeline->setStatus(std::nullopt);
    m_ignoreOutsideUntil = elapsed() + openGrace;

    const std::optional<IslandState> recalled = recalledScreen();
    m_collapsedAt.reset();
    m_collapsedFromScreen.reset();
    m_backgroundAskPending = false;
    if (recalled == IslandState::Thinking || recalled == IslandState::Answering)
        setInput(QString()); // the follow-up field starts empty

    const IslandState target = recalled.value_or(IslandState::Listening);
    setIsHovering(false);
    setScreen(target);
    setContentOpacity(1, Transition::None);

    setExpandedShape(true, Transition::Opening);
    setLayoutSize(size(target), Transition::Opening);

    if (target != IslandState::Listening) {
        Clock::shared().callLater(openSettleDelay, this, [this, target] {
            if (m_state == target)
                relayout(false);
        });
    }
}

std::optional<IslandState> NotchViewModel::recalledScreen() const
{
    if (!m_collapsedFromScreen || !m_collapsedAt)
        return std::nullopt;
    if (elapsed() - *m_collapsedAt >= recallWindow)
        return std::nullopt;
    const bool blank = answer().trimmed().isEmpty();
    switch (*m_collapsedFromScreen) {
    case IslandState::Idle:
        return std::nullopt;
    case IslandState::Listening:
        return IslandState::Listening;
    case IslandState::Thinking:
        if (isStreaming() || m_backgroundAskPending)
            return IslandState::Thinking;
        return blank ? IslandState::Listening : IslandState::Answering;
    case IslandState::Answering:
        return blank ? IslandState::Listening : IslandState::Answering;
    case IslandState::History:
    case IslandState::Apps:
    case IslandState::Tasks:
    case IslandState::Calendar:
        return *m_collapsedFromScreen;
    case IslandState::MiniApp:
        return m_miniAppHost->hasActiveApp() ? IslandState::MiniApp : IslandState::Apps;
    case IslandState::Proposals:
        return m_agentIslands->proposalCount() > 0 ? IslandState::Proposals
                                                   : IslandState::Listening;
    }
    return std::nullopt;
}

void NotchViewModel::collapse()
{
    m_collapseFadeTask.cancel();
    m_voiceInput->stopVoice(false);

    std::optional<IslandState> closed = m_presentedContent;
    if (!closed && m_state != IslandState::Idle)
        closed = m_state;
    if (!m_presentedContent && m_state != IslandState::Idle)
        setPresentedContent(m_state); // the content stays drawn while it fades
    if (isStreaming())
        m_backgroundAskPending = true;
    m_collapsedFromScreen = closed;
    if (closed == IslandState::Thinking)
        m_backgroundAskPending = true;
    m_collapsedAt = elapsed();

    setIsHovering(false);
    setIsCollapsing(true);
    setState(IslandState::Idle);
    runCollapseFade(closed);
}

void NotchViewModel::runCollapseFade(std::optional<IslandState> closed)
{
    // Without a notch the closed island is not drawn, and the panel is hidden the moment the
    // island closes: there is no fade or shrink to see. It closes at once, so no frames are drawn
    // for nobody, and a toggle right after the close opens it again rather than being ignored
    // while an unseen collapse runs.
    const bool seen = showsClosedIsland();
    auto shrink = [this, seen] {
        const Transition transition = seen ? Transition::Closing : Transition::None;
        setExpandedShape(false, transition);
        setLayoutSize(size(IslandState::Idle), transition);
        if (!seen) {
            setIsCollapsing(false);
            return;
        }
        m_collapseFadeTask = Clock::shared().schedule(shrinkDuration, this,
                                                      [this] { setIsCollapsing(false); });
    };

    // The ask home and the thinking screen vanish at once; other screens fade first.
    if (!seen || closed == IslandState::Listening || closed == IslandState::Thinking) {
        setContentOpacity(0, Transition::None);
        setPresentedContent(std::nullopt);
        shrink();
        return;
    }
    setContentOpacity(0, Transition::ContentFadeOut);
    m_collapseFadeTask = Clock::shared().schedule(contentFadeDuration, this, [this, shrink] {
        setPresentedContent(std::nullopt);
        shrink();
    });
}

void NotchViewModel::toggle()
{
    if (m_isCollapsing)
        return;
    if (m_state == IslandState::Idle && !m_presentedContent)
        open();
    else
        collapse();
}

void NotchViewModel::escape()
{
    if (m_voiceInput->isRecordingVoice()) {
        m_voiceInput->stopVoice(false);
        return;
    }
    if (isStreaming()) {
        collapse();
        return;
    }
    switch (m_state) {
    case IslandState::History:
        closeHistory();
        return;
    case IslandState::MiniApp:
        showApps();
        return;
    case IslandState::Apps:
        closeApps();
        return;
    case IslandState::Tasks:
    case IslandState::Calendar:
        closeTasks();
        return;
    case IslandState::Proposals:
        cancelProposals();
        return;
    case IslandState::Idle:
    case IslandState::Listening:
    case IslandState::Thinking:
    case IslandState::Answering:
        collapse();
        return;
    }
}

void NotchViewModel::showScreen(IslandState screen, Transition animation, bool animateContent)
{
    const QSizeF target = size(screen);
    const bool expanded = screen != IslandState::Idle;
    if (animateContent && !m_motion.reduceMotion()) {
        setScreen(screen, Transition::ScreenSwap);
        setContentOpacity(1, Transition::ScreenSwap);
        setExpandedShape(expanded, Transition::ScreenSwap);
        setLayoutSize(target, Transition::ScreenSwap);
        return;
    }
    setScreen(screen);
    setContentOpacity(1, Transition::None);
    setExpandedShape(expanded, animation);
    setLayoutSize(target, animation);
}

void NotchViewModel::stopCollapse()
{
    m_collapseFadeTask.cancel();
    setIsCollapsing(false);
}

void NotchViewModel::showApps()
{
    stopCollapse();
    m_miniAppHost->reloadMiniApps();
    m_miniAppHost->leaveApp();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Apps, Transition::Resize, true);
}

void NotchViewModel::closeApps()
{
    stopCollapse();
    m_miniAppHost->leaveApp();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::showTasks()
{
    stopCollapse();
    m_agentIslands->reloadTasks();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Tasks, Transition::Resize, true);
    relayout(true);
}

void NotchViewModel::showCalendar()
{
    stopCollapse();
    m_agentIslands->reloadCalendar();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Calendar, Transition::Resize, true);
    relayout(true);
}

void NotchViewModel::closeTasks()
{
    stopCollapse();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::showHistory()
{
    stopCollapse();
    // returning from an answer keeps its anchor
    if (m_state != IslandState::Answering && m_presentedContent != IslandState::Answering)
        m_answerActions->setHistoryScrollAnchorId(QString());
    m_answerActions->setEntries(m_answerActions->history().entries());
    showScreen(IslandState::History, Transition::Resize, true);
}

void NotchViewModel::closeHistory()
{
    stopCollapse();
    m_answerActions->setHistoryScrollAnchorId(QString());
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::focusTaskFromNotification(const QString &taskId)
{
    stopCollapse();
    m_agentIslands->focusTask(taskId);
    m_ignoreOutsideUntil = elapsed() + focusTaskGrace;
    showScreen(IslandState::Tasks, Transition::Resize, true);
    relayout(true);
}

void NotchViewModel::cancelProposals()
{
    stopCollapse();
    m_agentIslands->discardProposals();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

// --- sizing operations

void NotchViewModel::relayout(bool animated)
{
    const QSizeF target = targetIslandSize();
    if (std::abs(target.width() - m_layoutSize.width()) <= sizeTolerance
        && std::abs(target.height() - m_layoutSize.height()) <= sizeTolerance)
        return;
    setLayoutSize(target, animated ? Transition::Resize : Transition::None);
}

void NotchViewModel::updateMeasuredAnswerHeight(double height)
{
    const double measured = std::max(std::ceil(height), 0.0);
    if (std::abs(measured - m_measuredAnswerHeight) <= 1)
        return;
    const bool answerShowing = m_state == IslandState::Answering
                               || m_presentedContent == IslandState::Answering;
    // The open answer never shrinks while it streams (the text reflows as it grows); once it
    // has ended, the island follows the screen as laid out, so a passing taller layout (a card
    // or a thumbnail settling) leaves no empty band under the follow-up field.
    if (m_measuredAnswerHeight > measuredFloor && measured + 2 < m_measuredAnswerHeight
        && answerShowing && isStreaming())
        return;
    m_measuredAnswerHeight = measured;
    Q_EMIT measuredAnswerHeightChanged();
    Q_EMIT chromeChanged();
    if (answerShowing)
        relayout(true);
}

void NotchViewModel::updateMeasuredCardHeight(const QJsonObject &card, double height)
{
    if (height <= 0)
        return;
    const MeasuredCard measured {card, std::ceil(height)};
    if (m_measuredCard == measured)
        return;
    m_measuredCard = measured;
    const bool answerShowing = m_state == IslandState::Answering
                               || m_presentedContent == IslandState::Answering;
    if (answerShowing && m_askPipeline->widgetCard() == card) {
        Q_EMIT chromeChanged();
        relayout(true);
    }
}

void NotchViewModel::updateMeasuredTasksHeight(double height)
{
    const double measured = std::ceil(height);
    if (std::abs(measured - m_measuredTasksHeight) <= 1)
        return;
    m_measuredTasksHeight = measured;
    if (m_state == IslandState::Tasks || m_presentedContent == IslandState::Tasks)
        relayout(true);
}

void NotchViewModel::updateMiniAppMeasuredHeight(double height)
{
    m_miniAppHost->updateMiniAppMeasuredHeight(height);
}

void NotchViewModel::updateAskFieldHeight(double height)
{
    const double rounded = std::clamp(std::round(height), 40.0, 140.0);
    if (std::abs(rounded - m_askFieldHeight) <= 0.5)
        return;
    m_askFieldHeight = rounded;
    Q_EMIT askFieldHeightChanged();
    Q_EMIT chromeChanged();
    refreshAskLayoutForActivities();
}

void NotchViewModel::refreshAskLayoutForActivities()
{
    if (isAskScreen(m_state) || (m_presentedContent && isAskScreen(*m_presentedContent)))
        relayout(true);
}

void NotchViewModel::setHovering(bool hovering)
{
    const bool effective = isClosedAtRest() && hovering;
    if (effective == m_isHovering)
        return;
    setIsHovering(effective);
    // The pill grows under the pointer and shrinks back. While the island is open (a screen
    // operation opened it under a hovering pointer) it keeps its own size instead of the pill's.
    setLayoutSize(targetIslandSize(), Transition::Hover);
}

// --- the parts' operations

void NotchViewModel::submit()
{
    if (m_voiceInput->isRecordingVoice()) {
        m_voiceInput->stopVoice(true);
        return;
    }
    m_askPipeline->submit();
}

void NotchViewModel::reloadTaskModels()
{
    m_agentIslands->reload();
}

void NotchViewModel::resizeClosedPill(Transition transition)
{
    setLayoutSize(size(IslandState::Idle), transition);
}

void NotchViewModel::ignoreOutsideFor(std::chrono::milliseconds grace)
{
    m_ignoreOutsideUntil = elapsed() + grace;
}

void NotchViewModel::forgetCollapsedScreen()
{
    m_collapsedAt.reset();
    m_collapsedFromScreen.reset();
}

// --- published setters

void NotchViewModel::setGeometry(const NotchGeometry &geometry)
{
    if (m_geometry == geometry)
        return;
    m_geometry = geometry;
    Q_EMIT geometryChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    Q_EMIT inputChanged();
}

void NotchViewModel::setMeasuredAnswerHeight(double height)
{
    if (m_measuredAnswerHeight == height)
        return;
    m_measuredAnswerHeight = height;
    Q_EMIT measuredAnswerHeightChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::markCollapsedNow(IslandState screen)
{
    m_collapsedAt = elapsed();
    m_collapsedFromScreen = screen;
}

void NotchViewModel::switchScreenQuietly(IslandState screen)
{
    stopCollapse();
    showScreen(screen, Transition::Resize, false);
}

void NotchViewModel::setState(IslandState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setScreen(IslandState screen, Transition transition)
{
    const bool presents = m_presentedContent != screen;
    const bool enters = m_state != screen;
    if (presents) {
        m_presentedContent = screen;
        m_screenTransition = transition;
    }
    m_state = screen;
    // announced once both hold: whoever follows both sees no screen presented in a state it is
    // not in yet (and works it out once)
    if (presents)
        Q_EMIT presentedContentChanged();
    if (enters)
        Q_EMIT stateChanged();
    if (presents || enters)
        Q_EMIT chromeChanged();
}

void NotchViewModel::setPresentedContent(std::optional<IslandState> content, Transition transition)
{
    if (m_presentedContent == content)
        return;
    m_presentedContent = content;
    m_screenTransition = transition;
    Q_EMIT presentedContentChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setIsCollapsing(bool collapsing)
{
    if (m_isCollapsing == collapsing)
        return;
    m_isCollapsing = collapsing;
    Q_EMIT isCollapsingChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setContentTransition(Transition transition)
{
    if (m_contentTransition == transition)
        return;
    m_contentTransition = transition;
    Q_EMIT contentTransitionChanged();
}

void NotchViewModel::setLayoutTransition(Transition transition)
{
    if (m_layoutTransition == transition)
        return;
    m_layoutTransition = transition;
    Q_EMIT layoutTransitionChanged();
}

void NotchViewModel::setContentOpacity(double opacity, Transition transition)
{
    setContentTransition(transition);
    if (m_contentOpacity == opacity)
        return;
    m_contentOpacity = opacity;
    Q_EMIT contentOpacityChanged();
}

void NotchViewModel::setExpandedShape(bool expanded, Transition transition)
{
    setLayoutTransition(transition);
    if (m_expandedShape == expanded)
        return;
    m_expandedShape = expanded;
    Q_EMIT expandedShapeChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setLayoutSize(const QSizeF &size, Transition transition)
{
    setLayoutTransition(transition);
    if (m_layoutSize == size)
        return;
    m_layoutSize = size;
    Q_EMIT layoutSizeChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setIsHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    Q_EMIT isHoveringChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::bumpAskFocus()
{
    ++m_askFocusGeneration;
    Q_EMIT askFocusGenerationChanged();
}

void NotchViewModel::placeAskCaretAtEnd()
{
    ++m_askCaretEndGeneration;
    Q_EMIT askCaretEndGenerationChanged();
}
