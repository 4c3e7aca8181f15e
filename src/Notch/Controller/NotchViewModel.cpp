#include "NotchViewModel.h"

#include "AskWidgetTools.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Storage/HistoryStore.h"

#include <cmath>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Outside clicks, typing and loss of focus are ignored this long after these moves.
constexpr auto openGrace = 450ms;
constexpr auto screenGrace = 350ms;
constexpr auto focusTaskGrace = 500ms;

// the collapse: content fade, then the outline shrinking back to the pill
constexpr auto contentFadeDuration = 180ms;
constexpr auto shrinkDuration = 340ms;

constexpr double sizeTolerance = 0.5;
constexpr double measuredFloor = 48;

// Intervals are measured on the clock that never goes back.
std::chrono::milliseconds elapsed()
{
    return Clock::shared().elapsed();
}

} // namespace

NotchViewModel::NotchViewModel(const NotchGeometry &geometry, const IslandServices &services,
                               LLMProvider *provider, SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_geometry(geometry)
    , m_motion(services.motion)
    , m_agentIslands(std::make_unique<AgentIslands>(services.agent))
    , m_askDraft(std::make_unique<AskDraft>())
    , m_idleRainbowCue(std::make_unique<IdleRainbowCue>(*this, services.motion))
    , m_askPipeline(
          std::make_unique<AskPipeline>(*this, *m_askDraft, provider, services.linkPreviews))
    , m_answerActions(std::make_unique<AnswerActions>(*this, *m_askPipeline, services.urls))
    , m_voiceInput(std::make_unique<VoiceInput>(*this, *m_askDraft, *m_askPipeline, speechEngine))
    , m_miniAppHost(std::make_unique<MiniAppHost>(*this, services.miniApps, provider))
    , m_claudeBridge(std::make_unique<ClaudeBridge>(*m_miniAppHost))
{
    followSizingInputs();

    // A finished answer goes into the history; one that finished with the island closed shows
    // the ready cue.
    const AskPipeline *pipeline = m_askPipeline.get();
    connect(pipeline, &AskPipeline::answerToStore, m_answerActions.get(),
            &AnswerActions::appendToHistory);
    connect(pipeline, &AskPipeline::backgroundAnswerReady, m_idleRainbowCue.get(), [this] {
        m_idleRainbowCue->playIdleRainbowCue(
            IdleRainbowCue::IdleRainbowMode::UntilOpenOrRecallTimeout,
            IdleRainbowCue::readyCueSettleDelay);
    });

    // The calendar opens the tasks island.
    AgentIslands *agentIslands = m_agentIslands.get();
    connect(agentIslands, &AgentIslands::openTasksRequested, this, &NotchViewModel::showTasks);
    connect(agentIslands, &AgentIslands::focusTaskRequested, this,
            &NotchViewModel::focusTaskFromNotification);

    // The closed pill without growth; the island starts closed.
    m_layoutSize
        = QSizeF(IslandSizing::closedWidth(geometry), IslandSizing::closedHeight(geometry));
}

NotchViewModel::~NotchViewModel() = default;

QList<QObject *> NotchViewModel::parts() const
{
    return {idleRainbowCue(),    askDraft(),   askPipeline(),  answerActions(),
            answerLinkPreview(), voiceInput(), agentIslands(), miniAppHost()};
}

// --- published state

IslandState NotchViewModel::state() const
{
    return m_state;
}

std::optional<IslandState> NotchViewModel::presentedContent() const
{
    return m_presentedContent;
}

IslandState NotchViewModel::presentedScreen() const
{
    return m_presentedContent.value_or(IslandState::Idle);
}

bool NotchViewModel::hasPresentedContent() const
{
    return m_presentedContent.has_value();
}

bool NotchViewModel::isCollapsing() const
{
    return m_isCollapsing;
}

double NotchViewModel::contentOpacity() const
{
    return m_contentOpacity;
}

bool NotchViewModel::expandedShape() const
{
    return m_expandedShape;
}

QSizeF NotchViewModel::layoutSize() const
{
    return m_layoutSize;
}

bool NotchViewModel::isHovering() const
{
    return m_isHovering;
}

int NotchViewModel::askFocusGeneration() const
{
    return m_askFocusGeneration;
}

const NotchGeometry &NotchViewModel::geometry() const
{
    return m_geometry;
}

double NotchViewModel::notchWidth() const
{
    return m_geometry.width;
}

double NotchViewModel::notchHeight() const
{
    return m_geometry.height;
}

bool NotchViewModel::hasNotch() const
{
    return m_geometry.hasNotch;
}

double NotchViewModel::askFieldHeight() const
{
    return m_askFieldHeight;
}

double NotchViewModel::measuredAnswerHeight() const
{
    return m_measuredAnswerHeight;
}

IslandTransitions::Transition NotchViewModel::layoutTransition() const
{
    return m_layoutTransition;
}

IslandTransitions::Transition NotchViewModel::contentTransition() const
{
    return m_contentTransition;
}

IslandTransitions::Transition NotchViewModel::screenTransition() const
{
    return m_screenTransition;
}

std::optional<std::chrono::milliseconds> NotchViewModel::ignoreOutsideUntil() const
{
    return m_ignoreOutsideUntil;
}

std::optional<std::chrono::milliseconds> NotchViewModel::collapsedAt() const
{
    return m_collapsedAt;
}

std::optional<IslandState> NotchViewModel::collapsedFromScreen() const
{
    return m_collapsedFromScreen;
}

bool NotchViewModel::backgroundAskPending() const
{
    return m_backgroundAskPending;
}

double NotchViewModel::screenHeight() const
{
    return m_geometry.screenFrame.height();
}

bool NotchViewModel::showsClosedIsland() const
{
    return m_geometry.hasNotch;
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
    const bool accent
        = m_isHovering && m_state == IslandState::Idle && !m_isCollapsing && !usesExpandedChrome();
    return accent ? 1 : 0;
}

bool NotchViewModel::launchRainbowVisible() const
{
    return isClosedAtRest() && m_idleRainbowCue->launchFlashIntensity() > 0.001;
}

double NotchViewModel::topRadius() const
{
    return m_expandedShape ? 19 : 6 + 6 * IslandSizing::idleGrow(sizingInput());
}

double NotchViewModel::bottomRadius() const
{
    return m_expandedShape ? 34 : 14 + 6 * IslandSizing::idleGrow(sizingInput());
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
    in.hasLinkPreview = answerLinkPreview()->state().kind() != LinkPreviewState::Kind::None;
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
    // the pill is back at its plain size at once, and opens from there
    m_idleRainbowCue->cancelLaunchFlash();
    const SizeChange change(*this);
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
        m_askDraft->clear(); // the follow-up field starts empty

    const IslandState target = recalled.value_or(IslandState::Listening);
    setIsHovering(false);
    setScreen(target);
    setContentOpacity(1, Transition::None);

    setExpandedShape(true, Transition::Opening);
    setLayoutSize(size(target), Transition::Opening);
}

std::optional<IslandState> NotchViewModel::recalledScreen() const
{
    if (!m_collapsedFromScreen || !m_collapsedAt)
        return std::nullopt;
    if (elapsed() - *m_collapsedAt >= recallWindow)
        return std::nullopt;
    const bool blank = m_askPipeline->answer().trimmed().isEmpty();
    switch (*m_collapsedFromScreen) {
    case IslandState::Idle:
        return std::nullopt;
    case IslandState::Listening:
        return IslandState::Listening;
    case IslandState::Thinking:
        if (m_askPipeline->isStreaming() || m_backgroundAskPending)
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
    const SizeChange change(*this);
    m_collapseFadeTask.cancel();
    m_voiceInput->stopVoice(false);

    std::optional<IslandState> closed = m_presentedContent;
    if (!closed && m_state != IslandState::Idle)
        closed = m_state;
    if (!m_presentedContent && m_state != IslandState::Idle)
        setPresentedContent(m_state); // the content stays drawn while it fades
    if (m_askPipeline->isStreaming())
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
        const SizeChange change(*this);
        const Transition transition = seen ? Transition::Closing : Transition::None;
        setExpandedShape(false, transition);
        setLayoutSize(size(IslandState::Idle), transition);
        if (!seen) {
            setIsCollapsing(false);
            return;
        }
        m_collapseFadeTask
            = Clock::shared().schedule(shrinkDuration, this, [this] { setIsCollapsing(false); });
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
    if (m_askPipeline->isStreaming()) {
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
    const SizeChange change(*this);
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
    const SizeChange change(*this);
    stopCollapse();
    m_miniAppHost->reloadMiniApps();
    m_miniAppHost->leaveApp();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Apps, Transition::Resize, true);
}

void NotchViewModel::closeApps()
{
    const SizeChange change(*this);
    stopCollapse();
    m_miniAppHost->leaveApp();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::showTasks()
{
    const SizeChange change(*this);
    stopCollapse();
    m_agentIslands->reloadTasks();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Tasks, Transition::Resize, true);
}

void NotchViewModel::showCalendar()
{
    const SizeChange change(*this);
    stopCollapse();
    m_agentIslands->reloadCalendar();
    m_ignoreOutsideUntil = elapsed() + screenGrace;
    showScreen(IslandState::Calendar, Transition::Resize, true);
}

void NotchViewModel::closeTasks()
{
    const SizeChange change(*this);
    stopCollapse();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::closeCalendar()
{
    closeTasks();
}

void NotchViewModel::showHistory()
{
    const SizeChange change(*this);
    stopCollapse();
    // returning from an answer keeps its anchor
    if (m_state != IslandState::Answering && m_presentedContent != IslandState::Answering)
        m_answerActions->setHistoryScrollAnchorId(QString());
    m_answerActions->setEntries(m_answerActions->history().entries());
    showScreen(IslandState::History, Transition::Resize, true);
}

void NotchViewModel::closeHistory()
{
    const SizeChange change(*this);
    stopCollapse();
    m_answerActions->setHistoryScrollAnchorId(QString());
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::focusTaskFromNotification(const QString &taskId)
{
    const SizeChange change(*this);
    stopCollapse();
    m_agentIslands->focusTask(taskId);
    m_ignoreOutsideUntil = elapsed() + focusTaskGrace;
    showScreen(IslandState::Tasks, Transition::Resize, true);
}

void NotchViewModel::cancelProposals()
{
    const SizeChange change(*this);
    stopCollapse();
    m_agentIslands->discardProposals();
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

// --- the island's size

void NotchViewModel::followSizingInputs()
{
    // the state machine's own; a collapse, a screen switch and opening set the size themselves,
    // and these catch what they do not
    for (auto signal :
         {&NotchViewModel::stateChanged, &NotchViewModel::presentedContentChanged,
          &NotchViewModel::isCollapsingChanged, &NotchViewModel::expandedShapeChanged,
          &NotchViewModel::askFieldHeightChanged, &NotchViewModel::measuredAnswerHeightChanged})
        connect(this, signal, this, [this] { sizingInputChanged(Transition::Resize); });
    // The pill grows under the pointer, and with the rainbow cue's glow as the glow does.
    connect(this, &NotchViewModel::isHoveringChanged, this,
            [this] { sizingInputChanged(Transition::Hover); });
    const IdleRainbowCue *cue = m_idleRainbowCue.get();
    connect(cue, &IdleRainbowCue::launchFlashIntensityChanged, this, [this, cue] {
        Q_EMIT chromeChanged();
        sizingInputChanged(cue->flashTransition());
    });
    // Another screen: the island fits it at once, even while it closes.
    connect(this, &NotchViewModel::geometryChanged, this, [this] { relayout(Transition::None); });
    // The measured heights of a card and of the tasks screen report here directly
    // (updateMeasuredCardHeight, updateMeasuredTasksHeight).

    // What a part changes of the sizing also changes the derived chrome.
    const auto follow = [this](const auto *part, auto signal, auto transition) {
        connect(part, signal, this, [this, transition] {
            Q_EMIT chromeChanged();
            sizingInputChanged(transition());
        });
    };
    const auto animated = [] { return Transition::Resize; };
    const AskPipeline *pipeline = m_askPipeline.get();
    // Text streamed onto the answer lands at once, as do the sources cited while it streams; a
    // new answer in place of the last is animated.
    m_sizedAnswerRevision = pipeline->answerRevision();
    follow(pipeline, &AskPipeline::answerChanged, [this, pipeline] {
        const bool continued = pipeline->answerRevision() == m_sizedAnswerRevision;
        m_sizedAnswerRevision = pipeline->answerRevision();
        return continued ? Transition::None : Transition::Resize;
    });
    follow(pipeline, &AskPipeline::sourcesChanged,
           [pipeline] { return pipeline->isStreaming() ? Transition::None : Transition::Resize; });
    for (auto signal : {&AskPipeline::isStreamingChanged, &AskPipeline::widgetCardChanged,
                        &AskPipeline::statusChanged, &AskPipeline::errorMessageChanged})
        follow(pipeline, signal, animated);
    follow(answerLinkPreview(), &AnswerLinkPreview::stateChanged, animated);
    // the history screen follows its entries (a Clear empties it while it shows)
    follow(m_answerActions.get(), &AnswerActions::entriesChanged, animated);
    const MiniAppHost *host = m_miniAppHost.get();
    for (auto signal :
         {&MiniAppHost::miniAppsChanged, &MiniAppHost::miniAppsStatusChanged,
          &MiniAppHost::pendingMiniAppInstallChanged, &MiniAppHost::miniAppBodyHeightChanged,
          &MiniAppHost::miniAppMeasuredHeightChanged, &MiniAppHost::pinnedIdsChanged,
          &MiniAppHost::homeStripChanged})
        follow(host, signal, animated);
    // the agent's screens, and the ask home's list of today's tasks
    for (auto signal : {&AgentIslands::contentChanged, &AgentIslands::homeTodayCountChanged})
        follow(m_agentIslands.get(), signal, animated);
}

void NotchViewModel::sizingInputChanged(Transition transition)
{
    // A collapse sizes the island itself: the closing screen keeps its size while it fades, then
    // the outline shrinks to the pill.
    if (m_isCollapsing)
        return;
    if (m_sizeChanges > 0) {
        // the change as a whole is animated when any part of it asks to be
        if (!m_waitingSizeTransition || transition != Transition::None)
            m_waitingSizeTransition = transition;
        return;
    }
    relayout(transition);
}

void NotchViewModel::beginSizeChange()
{
    ++m_sizeChanges;
}

void NotchViewModel::endSizeChange()
{
    if (--m_sizeChanges > 0)
        return;
    const std::optional<Transition> waiting = std::exchange(m_waitingSizeTransition, std::nullopt);
    if (waiting && !m_isCollapsing)
        relayout(*waiting);
}

void NotchViewModel::relayout(Transition transition)
{
    const QSizeF target = IslandSizing::target(sizingInput());
    if (std::abs(target.width() - m_layoutSize.width()) <= sizeTolerance
        && std::abs(target.height() - m_layoutSize.height()) <= sizeTolerance)
        return;
    setLayoutSize(target, transition);
}

QSizeF NotchViewModel::size(IslandState screen) const
{
    return IslandSizing::size(screen, sizingInput());
}

// --- the sizing inputs the views report

void NotchViewModel::updateMeasuredAnswerHeight(double height)
{
    const double measured = std::max(std::ceil(height), 0.0);
    if (std::abs(measured - m_measuredAnswerHeight) <= 1)
        return;
    const bool answerShowing
        = m_state == IslandState::Answering || m_presentedContent == IslandState::Answering;
    // The open answer never shrinks while it streams (the text reflows as it grows); once it
    // has ended, the island follows the screen as laid out, so a passing taller layout (a card
    // or a thumbnail settling) leaves no empty band under the follow-up field.
    if (m_measuredAnswerHeight > measuredFloor && measured + 2 < m_measuredAnswerHeight
        && answerShowing && m_askPipeline->isStreaming())
        return;
    setMeasuredAnswerHeight(measured);
}

void NotchViewModel::updateMeasuredCardHeight(const QJsonObject &card, double height)
{
    if (height <= 0)
        return;
    const MeasuredCard measured {card, std::ceil(height)};
    if (m_measuredCard == measured)
        return;
    m_measuredCard = measured;
    // the sizing reads it while its card is the answer's
    if (m_askPipeline->widgetCard() == card) {
        Q_EMIT chromeChanged();
        sizingInputChanged(Transition::Resize);
    }
}

void NotchViewModel::updateMeasuredTasksHeight(double height)
{
    const double measured = std::ceil(height);
    if (std::abs(measured - m_measuredTasksHeight) <= 1)
        return;
    m_measuredTasksHeight = measured;
    sizingInputChanged(Transition::Resize);
}

void NotchViewModel::updateAskFieldHeight(double height)
{
    const double rounded = std::clamp(std::round(height), 40.0, 140.0);
    if (std::abs(rounded - m_askFieldHeight) <= 0.5)
        return;
    m_askFieldHeight = rounded;
    Q_EMIT askFieldHeightChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setHovering(bool hovering)
{
    // The pill grows under the pointer and shrinks back. While the island is open (a screen
    // operation opened it under a hovering pointer) it keeps its own size instead of the pill's.
    setIsHovering(isClosedAtRest() && hovering);
}

// --- for the parts

void NotchViewModel::reloadTaskModels()
{
    m_agentIslands->reload();
}

void NotchViewModel::resetMeasuredAnswerHeight()
{
    setMeasuredAnswerHeight(0);
}

void NotchViewModel::setBackgroundAskPending(bool pending)
{
    m_backgroundAskPending = pending;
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

void NotchViewModel::setMeasuredAnswerHeight(double height)
{
    if (m_measuredAnswerHeight == height)
        return;
    // the views may tell the height again as they hear of it: the island follows what they say
    const SizeChange change(*this);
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
    // whatever waited for the end of a size change is in this size
    m_waitingSizeTransition.reset();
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
