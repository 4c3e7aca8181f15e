#include "NotchViewModel.h"

#include "Agent/PersonalAgentFeature.h"
#include "AnswerLinkPreview.h"
#include "AskAgentHandoff.h"
#include "AskConversation.h"
#include "AskWidgetTools.h"
#include "LLM/LLMProvider.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "Platform/AppEvents.h"
#include "Platform/MotionPreference.h"
#include "Platform/UnicodeText.h"
#include "Platform/UrlOpener.h"
#include "Speech/SpeechEngine.h"
#include "Storage/HistoryStore.h"
#include "Widgets/StructuredWidgetIntent.h"

#include <QClipboard>
#include <QCoroAsyncGenerator>
#include <QGuiApplication>
#include <QPointer>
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

// the rainbow cue
constexpr auto cueCollapsePoll = 40ms;
constexpr auto onceSweepHold = 2100ms;
constexpr auto readyCueLength = 15000ms;
constexpr auto stillGlowPoll = 200ms;
constexpr auto sweepLength = std::chrono::milliseconds(IslandTransitions::launchRainbowDurationMs);
constexpr auto cueFadeDuration = 600ms;
constexpr auto launchFlashSettle = 400ms;
constexpr double reducedCueIntensity = 0.55;

constexpr double sizeTolerance = 0.5;
constexpr double measuredFloor = 48;

QDateTime now()
{
    return Clock::shared().now();
}

bool isAskScreen(IslandState state)
{
    return state == IslandState::Listening || state == IslandState::Thinking
           || state == IslandState::Answering;
}

template<typename T>
T read(const std::function<T()> &source, T fallback)
{
    return source ? source() : fallback;
}

void call(const std::function<void()> &fn)
{
    if (fn)
        fn();
}

} // namespace

NotchViewModel::NotchViewModel(const NotchGeometry &geometry, LLMProvider *provider,
                               SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_geometry(geometry)
    , m_provider(provider)
    , m_speechEngine(speechEngine)
{
    AnswerLinkPreview::Host previewHost;
    previewHost.answer = [this] { return m_answer; };
    previewHost.sources = [this] { return m_answerSources; };
    previewHost.answerVisible = [this] { return answerVisible(); };
    previewHost.relayoutAnimated = [this] { relayout(true); };
    m_linkPreview = new AnswerLinkPreview(std::move(previewHost), this);
    connect(m_linkPreview, &AnswerLinkPreview::stateChanged, this, [this] {
        Q_EMIT linkPreviewChanged();
        Q_EMIT chromeChanged();
    });

    m_history = std::make_unique<HistoryStore>();
    m_entries = m_history->entries();
    // Whoever clears the history file (the settings window, clearHistory()) tells every holder;
    // the list is re-read on a later turn, after the clearing code has finished.
    connect(
        &AppEvents::instance(), &AppEvents::historyDidClear, this,
        [this] {
            m_history->reload();
            setEntries(m_history->entries());
        },
        Qt::QueuedConnection);

    // The closed pill without growth; the island starts closed.
    m_layoutSize = QSizeF(IslandSizing::closedWidth(geometry), IslandSizing::closedHeight(geometry));
}

NotchViewModel::~NotchViewModel()
{
    // A run waiting for the model or a card wakes up later, finds the view-model gone and stops.
    m_task.cancel();
    // The microphone closes with the island's controller.
    if (m_isRecordingVoice && m_speechEngine)
        m_speechEngine->stop();
}

void NotchViewModel::setContentSources(IslandContentSources sources)
{
    m_sources = std::move(sources);
    Q_EMIT chromeChanged();
}

// --- derived

bool NotchViewModel::showsIsland() const
{
    return m_state != IslandState::Idle || m_geometry.hasNotch;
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
    return isClosedAtRest() && m_launchFlashIntensity > 0.001;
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
    in.launchFlashIntensity = m_launchFlashIntensity;
    in.askFieldHeight = m_askFieldHeight;
    in.measuredAnswerHeight = m_measuredAnswerHeight;
    in.miniAppMeasuredHeight = m_miniAppMeasuredHeight;
    in.miniAppBodyHeight = m_miniAppBodyHeight;
    in.homeStripActivityCount = read(m_sources.homeStripActivityCount, 0);
    in.pinnedHomeAppCount = read(m_sources.pinnedHomeAppCount, 0);
    in.homeTodayCount = read(m_sources.homeTodayCount, 0);
    in.hasStatus = m_status.has_value();
    in.hasError = m_errorMessage.has_value();
    in.answer = m_answer;
    in.hasSources = !m_answerSources.isEmpty();
    in.hasLinkPreview = linkPreview().kind() != LinkPreviewState::Kind::None;
    in.isStreaming = m_isStreaming;
    if (m_widgetCard && m_widgetTools)
        in.widgetCardEstimatedHeight = m_widgetTools->estimatedHeight(*m_widgetCard);
    in.historyEntryCount = int(m_entries.size());
    in.miniAppCount = read(m_sources.miniAppCount, 0);
    in.hasMiniAppsStatus = m_miniAppsStatus.has_value();
    in.hasPendingMiniAppInstall = read(m_sources.hasPendingMiniAppInstall, false);
    in.taskCount = read(m_sources.taskCount, 0);
    in.calendarScope = read(m_sources.calendarScope, IslandSizing::CalendarScope::Day);
    in.calendarDayItemCount = read(m_sources.calendarDayItemCount, 0);
    in.proposalCount = read(m_sources.proposalCount, 0);
    return in;
}

// --- navigation

void NotchViewModel::open()
{
    cancelLaunchFlash();
    m_collapseFadeTask.cancel();
    setIsCollapsing(false);
    setErrorMessage(std::nullopt);
    setStatus(std::nullopt);
    m_ignoreOutsideUntil = now().addMSecs(openGrace.count());

    const std::optional<IslandState> recalled = recalledScreen();
    m_collapsedAt.reset();
    m_collapsedFromScreen.reset();
    m_backgroundAskPending = false;
    if (recalled == IslandState::Thinking || recalled == IslandState::Answering)
        setInput(QString()); // the follow-up field starts empty

    const IslandState target = recalled.value_or(IslandState::Listening);
    setIsHovering(false);
    setPresentedContent(target);
    setState(target);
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
    if (m_collapsedAt->msecsTo(now()) >= recallWindow.count())
        return std::nullopt;
    const bool blank = m_answer.trimmed().isEmpty();
    switch (*m_collapsedFromScreen) {
    case IslandState::Idle:
        return std::nullopt;
    case IslandState::Listening:
        return IslandState::Listening;
    case IslandState::Thinking:
        if (m_isStreaming || m_backgroundAskPending)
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
        return read(m_sources.hasActiveMiniApp, false) ? IslandState::MiniApp : IslandState::Apps;
    case IslandState::Proposals:
        return read(m_sources.proposalCount, 0) > 0 ? IslandState::Proposals
                                                   : IslandState::Listening;
    }
    return std::nullopt;
}

void NotchViewModel::collapse()
{
    m_collapseFadeTask.cancel();
    stopVoice(false);

    std::optional<IslandState> closed = m_presentedContent;
    if (!closed && m_state != IslandState::Idle)
        closed = m_state;
    if (!m_presentedContent && m_state != IslandState::Idle)
        setPresentedContent(m_state); // the content stays drawn while it fades
    if (m_isStreaming)
        m_backgroundAskPending = true;
    m_collapsedFromScreen = closed;
    if (closed == IslandState::Thinking)
        m_backgroundAskPending = true;
    m_collapsedAt = now();

    setIsHovering(false);
    setIsCollapsing(true);
    setState(IslandState::Idle);
    runCollapseFade(closed);
}

void NotchViewModel::runCollapseFade(std::optional<IslandState> closed)
{
    auto shrink = [this] {
        setExpandedShape(false, Transition::Closing);
        setLayoutSize(size(IslandState::Idle), Transition::Closing);
        m_collapseFadeTask = Clock::shared().schedule(shrinkDuration, this,
                                                      [this] { setIsCollapsing(false); });
    };

    // The ask home and the thinking screen vanish at once; other screens fade first.
    if (closed == IslandState::Listening || closed == IslandState::Thinking) {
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
    if (m_isRecordingVoice) {
        stopVoice(false);
        return;
    }
    if (m_isStreaming) {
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
    if (animateContent && !MotionPreference::shared().reduceMotion()) {
        setPresentedContent(screen);
        setState(screen);
        setContentOpacity(1, Transition::ScreenSwap);
        setExpandedShape(expanded, Transition::ScreenSwap);
        setLayoutSize(target, Transition::ScreenSwap);
        return;
    }
    setPresentedContent(screen);
    setState(screen);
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
    call(m_sources.reloadMiniApps);
    call(m_sources.clearActiveMiniApp);
    setMiniAppsStatus(std::nullopt);
    m_ignoreOutsideUntil = now().addMSecs(screenGrace.count());
    showScreen(IslandState::Apps, Transition::Resize, true);
}

void NotchViewModel::closeApps()
{
    stopCollapse();
    call(m_sources.clearActiveMiniApp);
    setMiniAppsStatus(std::nullopt);
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::showTasks()
{
    stopCollapse();
    call(m_sources.reloadTasks);
    m_ignoreOutsideUntil = now().addMSecs(screenGrace.count());
    showScreen(IslandState::Tasks, Transition::Resize, true);
    relayout(true);
}

void NotchViewModel::showCalendar()
{
    stopCollapse();
    call(m_sources.reloadCalendar);
    m_ignoreOutsideUntil = now().addMSecs(screenGrace.count());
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
    if (m_state != IslandState::Answering && m_presentedContent != IslandState::Answering)
        setHistoryScrollAnchorId(QString()); // returning from an answer keeps its anchor
    setEntries(m_history->entries());
    showScreen(IslandState::History, Transition::Resize, true);
}

void NotchViewModel::closeHistory()
{
    stopCollapse();
    setHistoryScrollAnchorId(QString());
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::focusTaskFromNotification(const QString &taskId)
{
    stopCollapse();
    if (m_sources.focusTask)
        m_sources.focusTask(taskId);
    m_ignoreOutsideUntil = now().addMSecs(focusTaskGrace.count());
    showScreen(IslandState::Tasks, Transition::Resize, true);
    relayout(true);
}

void NotchViewModel::cancelProposals()
{
    stopCollapse();
    call(m_sources.discardProposals);
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

// --- voice input

void NotchViewModel::toggleVoiceInput()
{
    if (m_isRecordingVoice) {
        stopVoice(true);
        return;
    }
    startVoice();
}

void NotchViewModel::startVoice()
{
    if (m_isStreaming)
        return;
    const quint64 run = ++m_voiceRun; // the capture before this one drops what it still hears

    setErrorMessage(std::nullopt);
    setStatus(listeningStatus);
    setRecordingVoice(true);

    switch (m_state) {
    case IslandState::History:
    case IslandState::Apps:
    case IslandState::MiniApp:
    case IslandState::Tasks:
    case IslandState::Calendar:
    case IslandState::Proposals:
        switchScreenQuietly(IslandState::Listening);
        break;
    case IslandState::Listening:
        relayout(true);
        break;
    case IslandState::Idle:
    case IslandState::Thinking:
    case IslandState::Answering:
        break;
    }
    listen(run);
}

QCoro::Task<> NotchViewModel::listen(quint64 run)
{
    QPointer<NotchViewModel> self(this);
    if (!m_speechEngine) {
        endVoiceCapture(SpeechError {SpeechError::Kind::Unavailable});
        co_return;
    }
    const SpeechCapture capture = co_await m_speechEngine->start();
    if (!self || m_voiceRun != run)
        co_return; // dropping the capture stops it, if the engine has not already
    if (const std::optional<SpeechError> error = capture.error()) {
        endVoiceCapture(error);
        co_return;
    }
    QCORO_FOREACH(const SpeechUpdate &update, capture.updates())
    {
        // A stopped capture still delivers its final update (the engine's closing transcript):
        // it belongs to a capture the user has already finished with.
        if (!self || m_voiceRun != run)
            co_return;
        setInput(UnicodeText::trimmed(update.text));
        if (update.isFinal && !m_input.isEmpty()) {
            stopVoice(true);
            co_return;
        }
    }
    if (!self || m_voiceRun != run)
        co_return;
    // Nothing to ask (only silence was heard, or recognition broke off): the engine is idle, so
    // the button must not keep its recording look.
    endVoiceCapture(capture.error());
}

void NotchViewModel::endVoiceCapture(const std::optional<SpeechError> &error)
{
    // Set before stopping, so that the one relayout of the ask home accounts for the error line.
    if (error)
        setErrorMessage(error->localizedDescription());
    stopVoice(false);
}

void NotchViewModel::stopVoice(bool submit)
{
    ++m_voiceRun;
    const QString heard = UnicodeText::trimmed(m_input);
    const bool wasRecording = m_isRecordingVoice;
    setRecordingVoice(false);
    if (m_status == listeningStatus) {
        setStatus(std::nullopt);
        if (m_state == IslandState::Listening)
            relayout(true);
    }
    // The island changes at once; the audio shuts down in the background.
    if (m_speechEngine)
        m_speechEngine->stop();
    if (submit && wasRecording && !heard.isEmpty())
        ask(heard);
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
    // the open answer never shrinks
    if (m_measuredAnswerHeight > measuredFloor && measured + 2 < m_measuredAnswerHeight
        && answerShowing)
        return;
    m_measuredAnswerHeight = measured;
    Q_EMIT measuredAnswerHeightChanged();
    Q_EMIT chromeChanged();
    if (answerShowing)
        relayout(true);
}

void NotchViewModel::updateMiniAppMeasuredHeight(double height)
{
    if (height <= 40 || std::abs(height - m_miniAppMeasuredHeight) <= 1)
        return;
    m_miniAppMeasuredHeight = height;
    Q_EMIT miniAppMeasuredHeightChanged();
    if (m_state == IslandState::MiniApp || m_presentedContent == IslandState::MiniApp)
        relayout(true);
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

// --- rainbow cue

void NotchViewModel::playLaunchFlashOnce()
{
    if (m_didPlayLaunchFlash)
        return;
    m_didPlayLaunchFlash = true;
    playIdleRainbowCue(IdleRainbowMode::Once, launchFlashSettle);
}

void NotchViewModel::playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay)
{
    const bool reduceMotion = MotionPreference::shared().reduceMotion();
    if (reduceMotion && mode == IdleRainbowMode::Once)
        return; // no launch flash for those who asked for less motion
    m_launchFlashTask.cancel();
    const quint64 run = ++m_launchFlashRun;
    setLaunchFlashPhase(0, Transition::None);
    setLaunchFlashIntensity(0, Transition::None);
    m_launchFlashTask = Clock::shared().schedule(std::max(settleDelay, 0ms), this,
                                                 [this, mode, reduceMotion, run] {
                                                     startCueWhenSettled(mode, reduceMotion, run);
                                                 });
}

void NotchViewModel::startCueWhenSettled(IdleRainbowMode mode, bool reduceMotion, quint64 run)
{
    if (run != m_launchFlashRun)
        return;
    if (m_isCollapsing) { // wait for a running collapse to finish
        m_launchFlashTask = Clock::shared().schedule(cueCollapsePoll, this,
                                                     [this, mode, reduceMotion, run] {
                                                         startCueWhenSettled(mode, reduceMotion, run);
                                                     });
        return;
    }
    if (m_state != IslandState::Idle || m_presentedContent)
        return;
    showCue(mode, reduceMotion, run);
}

void NotchViewModel::showCue(IdleRainbowMode mode, bool reduceMotion, quint64 run)
{
    setLaunchFlashIntensity(reduceMotion ? reducedCueIntensity : 1, Transition::LaunchRainbowFade);
    setLayoutSize(size(IslandState::Idle), Transition::LaunchRainbowFade);

    if (mode == IdleRainbowMode::Once) {
        setLaunchFlashPhase(1, Transition::LaunchRainbow);
        m_launchFlashTask = Clock::shared().schedule(onceSweepHold, this, [this, run] {
            if (run == m_launchFlashRun)
                fadeIdleRainbowOut();
        });
        return;
    }
    sweepUntilTimeout(reduceMotion, now().addMSecs(readyCueLength.count()), run);
}

void NotchViewModel::sweepUntilTimeout(bool reduceMotion, QDateTime deadline, quint64 run)
{
    if (run != m_launchFlashRun)
        return;
    const bool closed = m_state == IslandState::Idle && !m_presentedContent;
    // The deadline is checked between sweeps, so the last sweep always completes.
    if (now() < deadline && closed) {
        auto next = [this, reduceMotion, deadline, run] {
            sweepUntilTimeout(reduceMotion, deadline, run);
        };
        if (reduceMotion) { // a still glow
            m_launchFlashTask = Clock::shared().schedule(stillGlowPoll, this, next);
            return;
        }
        setLaunchFlashPhase(0, Transition::None);
        setLaunchFlashPhase(1, Transition::LaunchRainbow);
        m_launchFlashTask = Clock::shared().schedule(sweepLength, this, next);
        return;
    }
    if (closed)
        fadeIdleRainbowOut();
}

void NotchViewModel::fadeIdleRainbowOut()
{
    const quint64 run = m_launchFlashRun;
    setLaunchFlashIntensity(0, Transition::LaunchRainbowFade);
    if (m_state == IslandState::Idle && !m_presentedContent)
        setLayoutSize(size(IslandState::Idle), Transition::LaunchRainbowFade);
    m_launchFlashTask = Clock::shared().schedule(cueFadeDuration, this, [this, run] {
        if (run != m_launchFlashRun)
            return;
        setLaunchFlashPhase(0, Transition::None);
    });
}

void NotchViewModel::cancelLaunchFlash()
{
    m_launchFlashTask.cancel();
    ++m_launchFlashRun;
    if (m_launchFlashIntensity <= 0 && m_launchFlashPhase <= 0)
        return;
    setLaunchFlashIntensity(0, Transition::None);
    setLaunchFlashPhase(0, Transition::None);
    if (m_state == IslandState::Idle && !m_presentedContent)
        setLayoutSize(size(IslandState::Idle), Transition::None);
}

// --- ask

bool NotchViewModel::isAskChromeCollapsed() const
{
    return m_isCollapsing || (m_state == IslandState::Idle && !m_presentedContent);
}

bool NotchViewModel::isBackgroundAsk() const
{
    return isAskChromeCollapsed()
           && (m_backgroundAskPending || m_collapsedFromScreen == IslandState::Thinking
               || m_collapsedFromScreen == IslandState::Answering);
}

bool NotchViewModel::answerVisible() const
{
    return m_state == IslandState::Answering || m_presentedContent == IslandState::Answering;
}

void NotchViewModel::submit()
{
    if (m_isRecordingVoice) {
        stopVoice(true);
        return;
    }
    // The field keeps its text: the run puts the question there and the answer screen empties it.
    const QString question = UnicodeText::trimmed(m_input);
    if (question.isEmpty())
        return;
    ask(question);
}

void NotchViewModel::ask(const QString &question)
{
    // A widget question always gets the model with the card tool, even with the agent on.
    const bool ordinary = StructuredWidgetIntent::classify(question).has_value()
                          || !PersonalAgentFeature::isEnabled();
    startRun(question, ordinary ? Route::Ask : Route::Agent);
}

void NotchViewModel::startRun(const QString &question, Route route)
{
    m_task.cancel();
    m_task = CancelToken();
    m_runID = QUuid::createUuid();
    const QUuid id = m_runID;

    // A question asked on the answer screen is a follow-up in the same session.
    if (!answerVisible()) {
        setAnswerCameFromHistory(false);
        m_askSessionId = QUuid::createUuid();
    }
    setQuestion(question);
    setInput(question);
    setAnswer(QString());
    setAnswerSources({});
    setWidgetCard(std::nullopt);
    setStatus(std::nullopt);
    setErrorMessage(std::nullopt);
    setMeasuredAnswerHeight(0);
    clearLinkPreview();
    setStreaming(true);
    switchScreenQuietly(IslandState::Thinking);

    if (route == Route::Agent)
        runAgentOrAsk(question, id);
    else
        runStructuredWidgetOrAsk(question, id);
}

QCoro::Task<> NotchViewModel::runAgentOrAsk(QString utterance, QUuid id)
{
    QPointer<NotchViewModel> self(this);
    AgentHandoffOutcome outcome = AgentHandoffOutcome::notHandled();
    if (m_agentHandoff) {
        outcome = co_await m_agentHandoff->handle(utterance, m_messages);
        if (!self || m_runID != id)
            co_return;
    }
    if (outcome.kind == AgentHandoffOutcome::Kind::NotHandled) {
        co_await runStructuredWidgetOrAsk(utterance, id);
        co_return;
    }
    applyAgentOutcome(utterance, outcome);
}

void NotchViewModel::applyAgentOutcome(const QString &utterance, const AgentHandoffOutcome &outcome)
{
    setStreaming(false);
    setStatus(std::nullopt);
    switch (outcome.kind) {
    case AgentHandoffOutcome::Kind::Answer:
        setInput(QString());
        presentHostAgentAnswer(utterance, outcome.text);
        call(m_sources.reloadTasks); // the agent may have changed tasks
        call(m_sources.reloadCalendar);
        return;
    case AgentHandoffOutcome::Kind::Message:
        // The question stays in the field to be edited and sent again.
        setErrorMessage(outcome.text);
        showScreen(IslandState::Listening, Transition::Resize, true);
        relayout(true);
        return;
    case AgentHandoffOutcome::Kind::ProposalsDrafted:
        setInput(QString());
        showScreen(IslandState::Proposals, Transition::Resize, true);
        relayout(true);
        return;
    case AgentHandoffOutcome::Kind::TasksSaved:
        setInput(QString());
        call(m_sources.reloadTasks);
        call(m_sources.reloadCalendar);
        showTasks();
        return;
    case AgentHandoffOutcome::Kind::NotHandled:
        return;
    }
}

void NotchViewModel::presentHostAgentAnswer(const QString &question, const QString &answer)
{
    setQuestion(question);
    setAnswer(answer);
    setAnswerSources({});
    setWidgetCard(std::nullopt);
    clearLinkPreview();

    m_messages.append(ChatMessage::user(question));
    // An empty reply is stored in the history but never sent back: the API refuses an empty
    // assistant turn, and every later question of the topic would fail.
    if (!UnicodeText::isBlank(answer))
        m_messages.append(ChatMessage::assistant(answer));
    appendToHistory(HistoryEntry::make(question, answer, {}, std::nullopt, m_askSessionId));
    setInput(QString());

    if (isBackgroundAsk()) {
        signalBackgroundAskReady();
        return;
    }
    m_backgroundAskPending = false;
    switchScreenQuietly(IslandState::Answering);
    relayout(true);
}

QCoro::Task<> NotchViewModel::runStructuredWidgetOrAsk(QString question, QUuid id)
{
    ensureUserMessage(question);
    if (m_runID != id)
        co_return;
    ChatRequest request;
    request.messages = m_messages;
    if (m_widgetTools)
        request.tools = m_widgetTools->tools();
    request.allowWebSearch = true;
    co_await run(std::move(request), id);
}

void NotchViewModel::ensureUserMessage(const QString &question)
{
    m_messages = AskConversation::withQuestion(std::move(m_messages), question);
}

QCoro::Task<> NotchViewModel::run(ChatRequest request, QUuid id)
{
    QPointer<NotchViewModel> self(this);
    if (m_runID != id)
        co_return;
    if (!m_provider) {
        failRun(LLMError::network(QStringLiteral("No model client is set up.")));
        co_return;
    }
    const CancelToken cancel = m_task;
    const int turnLimit = request.tools.isEmpty() ? 1 : askTurnLimit;
    // Tool calls and their results go into this copy only: the topic's conversation keeps just
    // the questions and the final answers.
    QList<ChatMessage> conversation = request.messages;

    for (int turn = 1;; ++turn) {
        const QString baseText = m_answer;
        QString turnText;
        QList<LLMToolCall> pendingCalls;
        std::optional<LLMError> failure;

        ChatRequest turnRequest = request;
        turnRequest.messages = conversation;
        QCoro::AsyncGenerator<ChatEvent> events = m_provider->stream(std::move(turnRequest), cancel);
        QCORO_FOREACH(const ChatEvent &event, events) {
            if (!self || m_runID != id)
                co_return;
            switch (event.kind) {
            case ChatEvent::Kind::TextDelta:
                turnText += event.text;
                if (!pendingCalls.isEmpty())
                    break; // text after a tool call is only collected
                setAnswer(baseText + turnText);
                if (m_state == IslandState::Thinking && !isBackgroundAsk())
                    promoteToAnswering();
                if (answerVisible() && !isBackgroundAsk())
                    relayout(false);
                if (linkPreview().kind() == LinkPreviewState::Kind::None)
                    m_linkPreview->warmProbe();
                break;
            case ChatEvent::Kind::Citation:
                mergeSources({event.citation});
                if (answerVisible() && !isBackgroundAsk())
                    relayout(false);
                m_linkPreview->warmProbe();
                break;
            case ChatEvent::Kind::Status: {
                const bool hadStatus = m_status.has_value();
                setStatus(event.text);
                if ((!hadStatus && !event.text.isEmpty()) || m_state == IslandState::Thinking
                    || m_state == IslandState::Listening)
                    relayout(true);
                break;
            }
            case ChatEvent::Kind::ToolUse:
                pendingCalls.append(event.toolCall);
                if (pendingCalls.size() > 1)
                    break;
                // The turn's text so far leaves the screen while the card loads.
                setAnswer(baseText);
                setMeasuredAnswerHeight(0);
                if (UnicodeText::isBlank(baseText) && !isBackgroundAsk()) {
                    switchScreenQuietly(IslandState::Thinking);
                    relayout(true);
                }
                break;
            case ChatEvent::Kind::Failed:
                failure = event.error;
                break;
            case ChatEvent::Kind::TurnFinished:
            case ChatEvent::Kind::Done:
                break;
            }
        }
        if (!self || m_runID != id)
            co_return;
        if (failure) {
            // Only our own cancellation ends a run quietly; a stream cut off from elsewhere (the
            // model client going away) is a failure to show, not an answer to store.
            if (failure->kind == LLMError::Kind::Cancelled && cancel.isCancelled())
                finish(id);
            else
                failRun(*failure);
            co_return;
        }
        if (pendingCalls.isEmpty()) {
            setAnswer(baseText + turnText);
            finish(id);
            co_return;
        }

        setAnswer(baseText);
        conversation.append(ChatMessage::assistant(turnText, pendingCalls));
        setStatus(loadingCardStatus);
        if (!isBackgroundAsk()) {
            switchScreenQuietly(IslandState::Thinking);
            relayout(true);
        }
        for (const LLMToolCall &call : std::as_const(pendingCalls)) {
            if (m_runID != id)
                co_return;
            AskWidgetTools::Outcome outcome;
            if (m_widgetTools) {
                outcome = co_await m_widgetTools->execute(call, cancel);
                if (!self || m_runID != id)
                    co_return; // a superseded run publishes nothing from a tool
            } else {
                outcome = {QStringLiteral("{\"ok\":false,\"error\":\"unknown_tool\"}"), true, std::nullopt};
            }
            if (outcome.card) {
                setWidgetCard(outcome.card);
                setMeasuredAnswerHeight(0);
            }
            conversation.append(ChatMessage::toolResult(call.id, outcome.resultJSON, outcome.isError));
        }
        setStatus(std::nullopt);
        // The last allowed turn's results are never sent: the answer ends with what came before.
        if (turn >= turnLimit) {
            finish(id);
            co_return;
        }
    }
}

void NotchViewModel::failRun(const LLMError &error)
{
    // The partial answer stays; nothing goes into the conversation or the history.
    setErrorMessage(error.description());
    setStreaming(false);
    setStatus(std::nullopt);
    if (isBackgroundAsk()) {
        signalBackgroundAskReady();
        return;
    }
    if (m_state == IslandState::Thinking)
        promoteToAnswering();
}

void NotchViewModel::promoteToAnswering()
{
    setInput(QString());
    if (linkPreview().kind() == LinkPreviewState::Kind::None)
        m_linkPreview->reserve(); // the thumbnail's room is held while the answer streams
    if (isBackgroundAsk())
        return;
    switchScreenQuietly(IslandState::Answering);
}

void NotchViewModel::mergeSources(const QList<SourceLink> &links)
{
    const QList<SourceLink> shown =
        m_widgetTools ? m_widgetTools->publicLinks(links) : AskWidgetTools::webLinks(links);
    setAnswerSources(AskConversation::merged(m_answerSources, shown));
}

void NotchViewModel::finish(const QUuid &id)
{
    if (m_runID != id)
        return;
    setStreaming(false);
    setStatus(std::nullopt);
    // Links written into the answer become its sources only when the model cited none.
    if (m_answerSources.isEmpty())
        mergeSources(MarkdownLinkHarvest::links(m_answer));
    setMeasuredAnswerHeight(0);

    const bool background = isBackgroundAsk();
    const bool empty = UnicodeText::isBlank(m_answer);
    if (m_state == IslandState::Thinking && !background) {
        // A reply with nothing in it says so instead of leaving the island thinking; a card of
        // the last turn shows on its own.
        if (empty && !m_errorMessage && !m_widgetCard)
            setErrorMessage(noAnswerText);
        promoteToAnswering();
    }
    if (empty) {
        // Nothing to keep: no conversation turn, no history entry, no preview.
        if (background || isAskChromeCollapsed())
            signalBackgroundAskReady();
        return;
    }

    m_messages.append(ChatMessage::assistant(m_answer));
    appendToHistory(HistoryEntry::make(m_question, m_answer, m_answerSources, m_widgetCard,
                                       m_askSessionId));
    if (background || isAskChromeCollapsed()) {
        signalBackgroundAskReady();
        return;
    }
    m_backgroundAskPending = false;
    setInput(QString());
    resolvePreviewAfterAnswer(id, previewGeneration());
}

QCoro::Task<> NotchViewModel::resolvePreviewAfterAnswer(QUuid id, QUuid generation)
{
    QPointer<NotchViewModel> self(this);
    if (m_runID != id || previewGeneration() != generation)
        co_return;
    co_await m_linkPreview->resolveMeta(true, generation);
    if (!self)
        co_return;
    if (m_runID == id && previewGeneration() == generation) {
        setMeasuredAnswerHeight(0);
        relayout(true);
        m_linkPreview->fillImageIfNeeded(generation);
    }
    co_await Clock::shared().sleep(previewSettleDelay);
    if (self && m_runID == id)
        relayout(true);
}

void NotchViewModel::signalBackgroundAskReady()
{
    m_backgroundAskPending = false;
    setInput(QString());
    const bool hasAnswer = !UnicodeText::isBlank(m_answer);
    // Opening the island within the recall window shows the result.
    markCollapsedNow(hasAnswer ? IslandState::Answering : IslandState::Listening);
    if (hasAnswer)
        playIdleRainbowCue(IdleRainbowMode::UntilOpenOrRecallTimeout, readyCueSettleDelay);
}

void NotchViewModel::cancel()
{
    m_task.cancel();
    m_task = CancelToken();
    m_runID = QUuid::createUuid();
    setStreaming(false);
    setStatus(std::nullopt);
    m_backgroundAskPending = false;
    if (m_state == IslandState::Thinking)
        switchScreenQuietly(m_answer.isEmpty() ? IslandState::Listening : IslandState::Answering);
}

void NotchViewModel::newTopic()
{
    cancel();
    stopCollapse();
    m_collapsedAt.reset();
    m_collapsedFromScreen.reset();
    setAnswerCameFromHistory(false);
    m_messages.clear();
    m_askSessionId = QUuid::createUuid();
    setQuestion(QString());
    setAnswer(QString());
    setInput(QString());
    setAnswerSources({});
    setErrorMessage(std::nullopt);
    clearLinkPreview();
    setWidgetCard(std::nullopt);
    switchScreenQuietly(IslandState::Listening);
    bumpAskFocus();
}

void NotchViewModel::clearLinkPreview()
{
    m_linkPreview->clear();
}

void NotchViewModel::appendToHistory(const HistoryEntry &entry)
{
    m_history->append(entry); // a failed write keeps the entry for this run
    setEntries(m_history->entries());
}

// --- answer actions and history

void NotchViewModel::copyAnswer()
{
    if (m_answer.isEmpty())
        return;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_answer); // the markdown as shown, links included
    setShowCopied(true);
    // A newer copy restarts the timer, so "Copied" never goes early.
    m_copiedFeedbackTask = Clock::shared().schedule(copiedFeedbackDuration, this,
                                                    [this] { setShowCopied(false); });
}

void NotchViewModel::openWidgetSource()
{
    if (!m_widgetCard || !m_widgetTools)
        return;
    const std::optional<QUrl> url = m_widgetTools->publicSourceURL(*m_widgetCard);
    if (!url || !UrlOpener::isWebUrl(*url))
        return;
    UrlOpener::shared().open(*url);
    collapse();
}

void NotchViewModel::openLink(const QString &url)
{
    const QUrl link(url);
    if (!UrlOpener::isWebUrl(link))
        return;
    UrlOpener::shared().open(link);
    collapse();
}

void NotchViewModel::updateWidgetCard(const QJsonObject &card)
{
    const std::optional<QJsonObject> previous = m_widgetCard;
    setWidgetCard(card);
    auto height = [this](const QJsonObject &c) {
        return m_widgetTools ? m_widgetTools->estimatedHeight(c) : std::nullopt;
    };
    // An edit that keeps the card's kind keeps its size.
    if (previous && height(*previous) == height(card))
        return;
    setMeasuredAnswerHeight(0);
    if (answerVisible())
        relayout(true);
}

bool NotchViewModel::clearHistory()
{
    const bool written = m_history->clear();
    setEntries({});
    setHistoryScrollAnchorId(QString());
    Q_EMIT AppEvents::instance().historyDidClear();
    return written;
}

bool NotchViewModel::deleteHistoryEntry(const QString &id)
{
    const bool written = m_history->deleteEntry(QUuid(id));
    setEntries(m_history->entries());
    return written;
}

bool NotchViewModel::deleteHistorySession(const QString &sessionId)
{
    const bool written = m_history->deleteSession(QUuid(sessionId));
    setEntries(m_history->entries());
    return written;
}

void NotchViewModel::openHistoryEntry(const QString &id)
{
    const QUuid uuid(id);
    for (const HistoryEntry &entry : std::as_const(m_entries)) {
        if (entry.id == uuid) {
            openEntry(entry);
            return;
        }
    }
}

void NotchViewModel::openEntry(HistoryEntry entry)
{
    cancel();
    stopCollapse();
    clearLinkPreview();
    setAnswerCameFromHistory(true);
    setHistoryScrollAnchorId(entry.id.toString(QUuid::WithoutBraces));
    // A follow-up asked now joins the entry's session.
    m_askSessionId = entry.sessionId;
    setQuestion(entry.question);
    setAnswer(entry.answer);
    setAnswerSources(entry.sources);
    setWidgetCard(entry.widget);
    setErrorMessage(std::nullopt);
    setMeasuredAnswerHeight(0);
    m_messages = AskConversation::upTo(entry, m_history->entries());

    if (!entry.widget) {
        m_linkPreview->reserve();
        showScreen(IslandState::Answering, Transition::Resize, true);
        m_linkPreview->refresh();
        return;
    }
    // An answer with a card shows no thumbnail.
    showScreen(IslandState::Answering, Transition::Resize, true);
    relayout(true);
}

// --- answer state for the views

QVariantList NotchViewModel::sourcesForQml() const
{
    QVariantList list;
    for (const SourceLink &source : m_answerSources)
        list.append(QVariantMap{{QStringLiteral("title"), source.title},
                                {QStringLiteral("url"), source.url}});
    return list;
}

const LinkPreviewState &NotchViewModel::linkPreview() const
{
    return m_linkPreview->state();
}

QUuid NotchViewModel::previewGeneration() const
{
    return m_linkPreview->generation();
}

NotchViewModel::LinkPreviewKind NotchViewModel::linkPreviewKind() const
{
    switch (linkPreview().kind()) {
    case LinkPreviewState::Kind::Loading:
        return LinkPreviewKind::Loading;
    case LinkPreviewState::Kind::Ready:
        return LinkPreviewKind::Ready;
    case LinkPreviewState::Kind::Fallback:
        return LinkPreviewKind::Fallback;
    case LinkPreviewState::Kind::None:
        return LinkPreviewKind::None;
    case LinkPreviewState::Kind::Reserved:
        return LinkPreviewKind::Reserved;
    }
    return LinkPreviewKind::None;
}

QUrl NotchViewModel::linkPreviewPage() const
{
    return linkPreview().pageURL().value_or(QUrl());
}

QImage NotchViewModel::linkPreviewImage() const
{
    return linkPreview().image();
}

bool NotchViewModel::linkPreviewFadesIn() const
{
    return linkPreview().fadesIn();
}

QVariantList NotchViewModel::entriesForQml() const
{
    QVariantList list;
    list.reserve(m_entries.size());
    for (const HistoryEntry &entry : m_entries) {
        list.append(QVariantMap{
            {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("date"), entry.date},
            {QStringLiteral("question"), entry.question},
            {QStringLiteral("answer"), entry.answer},
            {QStringLiteral("sessionId"), entry.sessionId.toString(QUuid::WithoutBraces)},
            {QStringLiteral("hasCard"), entry.widget.has_value()},
        });
    }
    return list;
}

// --- gateway

void NotchViewModel::startClaudeBridgeIfNeeded() {}

void NotchViewModel::stopClaudeBridge() {}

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

void NotchViewModel::setAnswerState(const QString &question, const QString &answer, bool isStreaming)
{
    setQuestion(question);
    setAnswer(answer);
    setStreaming(isStreaming);
}

void NotchViewModel::setQuestion(const QString &question)
{
    if (m_question == question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

void NotchViewModel::setAnswer(const QString &answer)
{
    if (m_answer == answer)
        return;
    m_answer = answer;
    Q_EMIT answerChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setStreaming(bool streaming)
{
    if (m_isStreaming == streaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setAnswerSources(const QList<SourceLink> &sources)
{
    if (m_answerSources == sources)
        return;
    m_answerSources = sources;
    Q_EMIT sourcesChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setWidgetCard(const std::optional<QJsonObject> &card)
{
    if (m_widgetCard == card)
        return;
    m_widgetCard = card;
    Q_EMIT widgetCardChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setMeasuredAnswerHeight(double height)
{
    if (m_measuredAnswerHeight == height)
        return;
    m_measuredAnswerHeight = height;
    Q_EMIT measuredAnswerHeightChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setShowCopied(bool shown)
{
    if (m_showCopied == shown)
        return;
    m_showCopied = shown;
    Q_EMIT showCopiedChanged();
}

void NotchViewModel::setAnswerCameFromHistory(bool fromHistory)
{
    if (m_answerCameFromHistory == fromHistory)
        return;
    m_answerCameFromHistory = fromHistory;
    Q_EMIT answerCameFromHistoryChanged();
}

void NotchViewModel::setEntries(const QList<HistoryEntry> &entries)
{
    m_entries = entries;
    Q_EMIT entriesChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setStatus(const std::optional<QString> &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setRecordingVoice(bool recording)
{
    if (m_isRecordingVoice == recording)
        return;
    m_isRecordingVoice = recording;
    Q_EMIT isRecordingVoiceChanged();
}

void NotchViewModel::markCollapsedNow(IslandState screen)
{
    m_collapsedAt = now();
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

void NotchViewModel::setPresentedContent(std::optional<IslandState> content)
{
    if (m_presentedContent == content)
        return;
    m_presentedContent = content;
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

void NotchViewModel::setLaunchFlashIntensity(double intensity, Transition transition)
{
    if (m_flashTransition != transition) {
        m_flashTransition = transition;
        Q_EMIT flashTransitionChanged();
    }
    if (m_launchFlashIntensity == intensity)
        return;
    m_launchFlashIntensity = intensity;
    Q_EMIT launchFlashIntensityChanged();
    Q_EMIT chromeChanged();
}

void NotchViewModel::setLaunchFlashPhase(double phase, Transition transition)
{
    if (m_phaseTransition != transition) {
        m_phaseTransition = transition;
        Q_EMIT phaseTransitionChanged();
    }
    if (m_launchFlashPhase == phase)
        return;
    m_launchFlashPhase = phase;
    Q_EMIT launchFlashPhaseChanged();
}

void NotchViewModel::bumpAskFocus()
{
    ++m_askFocusGeneration;
    Q_EMIT askFocusGenerationChanged();
}

void NotchViewModel::setHistoryScrollAnchorId(const QString &id)
{
    if (m_historyScrollAnchorId == id)
        return;
    m_historyScrollAnchorId = id;
    Q_EMIT historyScrollAnchorIdChanged();
}

void NotchViewModel::setMiniAppsStatus(const std::optional<QString> &status)
{
    if (m_miniAppsStatus == status)
        return;
    m_miniAppsStatus = status;
    Q_EMIT miniAppsStatusChanged();
    Q_EMIT chromeChanged();
}
