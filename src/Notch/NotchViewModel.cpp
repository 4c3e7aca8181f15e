/*
 * Moves an island between its resting pill and its open screens, and plays a rainbow cue on the
 * pill. Moves within the open island go through showScreen and closing goes through
 * runCollapseFade; both write by way of small setters that skip unchanged values. A collapse is
 * spread over timers: m_state turns Idle at once, while m_presentedContent and m_isCollapsing mark
 * the stages still to come. sizingInput gathers what the sizes depend on, so fields have to be
 * written before a size is asked for. The cue is a chain of scheduled steps guarded by
 * m_launchFlashRun.
 */
#include "NotchViewModel.h"

#include "Platform/MotionPreference.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Outside clicks, typing and loss of focus are ignored this long after these moves.
constexpr auto openGrace = 450ms;
constexpr auto screenGrace = 350ms;
constexpr auto focusTaskGrace = 500ms;

// the collapse: content fade, then the outline shrinking back to the pill
constexpr auto contentFadeDuration = 180ms;
// A screen that fades is fully closed after 180 + 340 = 520 ms, the ask home and the thinking
// screen after 340 ms.
constexpr auto shrinkDuration = 340ms;
// after opening on a screen other than the ask home, one re-layout once its content has settled
constexpr auto openSettleDelay = 40ms;

// the rainbow cue
constexpr auto cueCollapsePoll = 40ms;
// From playLaunchFlashOnce to darkness it takes about 400 + 2100 + 600 = 3100 ms: settling, the
// sweep with its hold, the fade.
constexpr auto onceSweepHold = 2100ms;
constexpr auto readyCueLength = 15000ms;
constexpr auto stillGlowPoll = 200ms;
constexpr auto sweepLength = std::chrono::milliseconds(IslandTransitions::launchRainbowDurationMs);
constexpr auto cueFadeDuration = 600ms;
constexpr auto launchFlashSettle = 400ms;
constexpr double reducedCueIntensity = 0.55;

constexpr double sizeTolerance = 0.5;
// The guard against a shrinking answer works only above this height; a stored height of 48 or less
// may still be replaced by a smaller one.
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

// An unset source gives the fallback, so sizes can be computed before setContentSources has run or
// when some sources are left empty.
template<typename T>
T ask(const std::function<T()> &source, T fallback)
{
    return source ? source() : fallback;
}

// Empty hooks are skipped; invoking an empty std::function would throw.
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
    // The closed pill without growth; the island starts closed.
    m_layoutSize = QSizeF(IslandSizing::closedWidth(geometry), IslandSizing::closedHeight(geometry));
}

NotchViewModel::~NotchViewModel() = default;

// Signals because the counts in sizingInput now come from other functions. The layout size itself
// stays as it is until the next relayout or navigation.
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

// Stays true through a whole collapse, although m_state is Idle from its start, so the chrome does
// not become the pill's while the outline is still large.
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
    // usesExpandedChrome also rules out content still presented in the Idle state, which the other
    // tests would let through.
    const bool accent = m_isHovering && m_state == IslandState::Idle && !m_isCollapsing
                        && !usesExpandedChrome();
    return accent ? 1 : 0;
}

bool NotchViewModel::launchRainbowVisible() const
{
    return isClosedAtRest() && m_launchFlashIntensity > 0.001;
}

// The closed outline follows idleGrow: 0 gives a top radius of 6, 0.5 gives 9 and 1 gives 12. The
// open radii hang on m_expandedShape, not on m_state, so the corners keep their open form while
// the content fades.
double NotchViewModel::topRadius() const
{
    return m_expandedShape ? 19 : 6 + 6 * idleGrow();
}

double NotchViewModel::bottomRadius() const
{
    return m_expandedShape ? 34 : 14 + 6 * idleGrow();
}

// The three tests cover different moments of a collapse: m_state is Idle from the start, the
// content goes after the fade, and m_isCollapsing ends last, after the shrink.
bool NotchViewModel::isClosedAtRest() const
{
    return m_state == IslandState::Idle && !m_presentedContent && !m_isCollapsing;
}

// The sources are asked anew on every call, so a snapshot taken before a reload can differ from
// one taken after it.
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
    in.homeStripActivityCount = ask(m_sources.homeStripActivityCount, 0);
    in.pinnedHomeAppCount = ask(m_sources.pinnedHomeAppCount, 0);
    in.homeTodayCount = ask(m_sources.homeTodayCount, 0);
    in.hasStatus = m_status.has_value();
    in.hasError = m_errorMessage.has_value();
    in.answer = m_answer;
    in.hasSources = m_hasSources;
    in.hasLinkPreview = m_hasLinkPreview;
    in.isStreaming = m_isStreaming;
    // The type is spelled out because T cannot be deduced from std::nullopt.
    in.widgetCardEstimatedHeight =
        ask<std::optional<double>>(m_sources.widgetCardEstimatedHeight, std::nullopt);
    in.historyEntryCount = ask(m_sources.historyEntryCount, 0);
    in.miniAppCount = ask(m_sources.miniAppCount, 0);
    in.hasMiniAppsStatus = m_miniAppsStatus.has_value();
    in.hasPendingMiniAppInstall = ask(m_sources.hasPendingMiniAppInstall, false);
    in.taskCount = ask(m_sources.taskCount, 0);
    in.calendarScope = ask(m_sources.calendarScope, IslandSizing::CalendarScope::Day);
    in.calendarDayItemCount = ask(m_sources.calendarDayItemCount, 0);
    in.proposalCount = ask(m_sources.proposalCount, 0);
    return in;
}

// --- navigation

void NotchViewModel::open()
{
    // Ends the cue and voids its pending steps, so none of them changes the intensity or the size
    // of the opening island.
    cancelLaunchFlash();
    m_collapseFadeTask.cancel();
    setIsCollapsing(false);
    setErrorMessage(std::nullopt);
    setStatus(std::nullopt);
    m_ignoreOutsideUntil = now().addMSecs(openGrace.count());

    // Read before the resets below, which wipe what recalledScreen looks at. A remembered screen
    // is therefore used for one opening only.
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
        // The check drops the second layout if the island has moved to another screen within the
        // 40 ms.
        Clock::shared().callLater(openSettleDelay, this, [this, target] {
            if (m_state == target)
                relayout(false);
        });
    }
}

// Picks the screen to reopen; nullopt makes open() use the ask home. The memory has already
// expired when exactly recallWindow has passed.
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
        // A question still under way returns to Thinking. Otherwise the text decides: an answer
        // with visible characters opens Answering, an empty or whitespace-only one the ask home.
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
    // A screen whose content has gone is not reopened: without an active mini app the app list
    // comes up, and without proposals the ask home does.
    case IslandState::MiniApp:
        return ask(m_sources.hasActiveMiniApp, false) ? IslandState::MiniApp : IslandState::Apps;
    case IslandState::Proposals:
        return ask(m_sources.proposalCount, 0) > 0 ? IslandState::Proposals
                                                   : IslandState::Listening;
    }
    return std::nullopt;
}

void NotchViewModel::collapse()
{
    m_collapseFadeTask.cancel();
    stopVoice(false);

    // Presented content comes before the state, so a second collapse during the fade, when m_state
    // is already Idle, still records the screen being closed.
    std::optional<IslandState> closed = m_presentedContent;
    if (!closed && m_state != IslandState::Idle)
        closed = m_state;
    if (!m_presentedContent && m_state != IslandState::Idle)
        setPresentedContent(m_state); // the content stays drawn while it fades
    if (m_isStreaming)
        m_backgroundAskPending = true;
    m_collapsedFromScreen = closed;
    // Covers a thinking screen without a running stream, so that recalledScreen goes back to it
    // even while the answer is blank.
    if (closed == IslandState::Thinking)
        m_backgroundAskPending = true;
    m_collapsedAt = now();

    setIsHovering(false);
    // Holds until the shrink has ended. Once the content is dropped, this flag alone keeps
    // isClosedAtRest false, and with it hovering and the cue away.
    setIsCollapsing(true);
    setState(IslandState::Idle);
    runCollapseFade(closed);
}

void NotchViewModel::runCollapseFade(std::optional<IslandState> closed)
{
    // The last stage of both paths below. The timer's callback takes a copy, since this local is
    // gone by the time the fade ends.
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
    // The content is dropped only when the fade is over; dropping it at once would leave nothing
    // to fade. The outline keeps its open size until then.
    m_collapseFadeTask = Clock::shared().schedule(contentFadeDuration, this, [this, shrink] {
        setPresentedContent(std::nullopt);
        shrink();
    });
}

void NotchViewModel::toggle()
{
    // A toggle during the collapse does nothing, whereas a direct open() interrupts the collapse
    // and takes over.
    if (m_isCollapsing)
        return;
    if (m_state == IslandState::Idle && !m_presentedContent)
        open();
    else
        collapse();
}

// Takes back one layer per press. With a recording on the history screen and nothing streaming,
// the first press stops the recording, the second returns to the ask home and the third collapses.
// A streaming answer collapses from whichever screen is showing, and m_isStreaming stays set so
// that it can be recalled.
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

// With content animation on and motion allowed, everything moves as one ScreenSwap and the
// animation argument goes unused. Otherwise the content appears at once and only the outline
// follows that argument.
void NotchViewModel::showScreen(IslandState screen, Transition animation, bool animateContent)
{
    // Taken while the old state still holds. Callers that need a size based on the new state call
    // relayout afterwards.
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

// Lets a screen operation take over a collapse in progress. Left pending, the fade step would
// clear the content of the new screen and shrink the island around it.
void NotchViewModel::stopCollapse()
{
    m_collapseFadeTask.cancel();
    setIsCollapsing(false);
}

void NotchViewModel::showApps()
{
    stopCollapse();
    // The reload comes before showScreen takes a size, since the mini app count in sizingInput is
    // asked from the sources.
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
    // Measures again now that state and content are both on Tasks; nothing moves if the result is
    // within the tolerance.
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
    call(m_sources.reloadHistory);
    showScreen(IslandState::History, Transition::Resize, true);
}

void NotchViewModel::closeHistory()
{
    stopCollapse();
    setHistoryScrollAnchorId(QString());
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

// The task is focused before the screen is sized and shown. This also works from the closed pill,
// as showScreen expands the shape itself.
void NotchViewModel::focusTaskFromNotification(const QString &taskId)
{
    stopCollapse();
    if (m_sources.focusTask)
        m_sources.focusTask(taskId);
    m_ignoreOutsideUntil = now().addMSecs(focusTaskGrace.count());
    showScreen(IslandState::Tasks, Transition::Resize, true);
    relayout(true);
}

// Esc on the proposals screen ends up here too, so leaving it that way discards the proposals.
void NotchViewModel::cancelProposals()
{
    stopCollapse();
    call(m_sources.discardProposals);
    showScreen(IslandState::Listening, Transition::Resize, true);
    bumpAskFocus();
}

void NotchViewModel::stopVoice(bool submit)
{
    Q_UNUSED(submit) // the voice pipeline decides what a stopped capture submits
    if (!m_isRecordingVoice)
        return;
    setRecordingVoice(false);
}

// --- sizing operations

void NotchViewModel::relayout(bool animated)
{
    const QSizeF target = targetIslandSize();
    // Both sides must be within 0.5 for the change to be dropped. From 360 × 200, a target of
    // 360.4 × 200.3 is ignored, while 360.4 × 201 is applied in full.
    if (std::abs(target.width() - m_layoutSize.width()) <= sizeTolerance
        && std::abs(target.height() - m_layoutSize.height()) <= sizeTolerance)
        return;
    setLayoutSize(target, animated ? Transition::Resize : Transition::None);
}

// Heights are rounded up, so 120.2 becomes 121, and negative ones become 0. With 121 stored and
// the answer showing, 120 is dropped as too close, 119 is accepted and 118 is held back. With no
// answer showing, 118 is stored as well, but without a relayout.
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
    // Reports of 40 or less are ignored, as are changes of up to 1. Unlike an open answer, a mini
    // app may shrink: 300 followed by 200 goes through.
    if (height <= 40 || std::abs(height - m_miniAppMeasuredHeight) <= 1)
        return;
    m_miniAppMeasuredHeight = height;
    Q_EMIT miniAppMeasuredHeightChanged();
    if (m_state == IslandState::MiniApp || m_presentedContent == IslandState::MiniApp)
        relayout(true);
}

void NotchViewModel::updateAskFieldHeight(double height)
{
    // A report of 20.6 becomes 40 and one of 200 becomes 140. A field growing past 140 keeps
    // giving the same value, so it causes no further signals or layouts.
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

// Hovering counts only for the resting pill. open() has already cleared the flag, so a pointer
// leaving the open island changes nothing and returns before the size is touched.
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
    // Set before the cue is tried, so a cue skipped for reduced motion counts as played and does
    // not come later.
    m_didPlayLaunchFlash = true;
    playIdleRainbowCue(IdleRainbowMode::Once, launchFlashSettle);
}

void NotchViewModel::playIdleRainbowCue(IdleRainbowMode mode, std::chrono::milliseconds settleDelay)
{
    const bool reduceMotion = MotionPreference::shared().reduceMotion();
    if (reduceMotion && mode == IdleRainbowMode::Once)
        return; // no launch flash for those who asked for less motion
    m_launchFlashTask.cancel();
    // Steps of earlier cues compare their own number with this one and stop, in addition to the
    // cancelled task.
    const quint64 run = ++m_launchFlashRun;
    setLaunchFlashPhase(0, Transition::None);
    setLaunchFlashIntensity(0, Transition::None);
    // A negative delay counts as zero. The motion preference is captured here and holds for the
    // whole cue, even if the setting changes meanwhile.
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
    // An island that is open by now gets no cue at all; it is dropped, not postponed until the
    // next closing.
    if (m_state != IslandState::Idle || m_presentedContent)
        return;
    showCue(mode, reduceMotion, run);
}

void NotchViewModel::showCue(IdleRainbowMode mode, bool reduceMotion, quint64 run)
{
    // Set before the size is taken, because sizingInput carries the intensity.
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
    // The end time is fixed once and handed from step to step, so the repeated sweeps cannot push
    // it back.
    sweepUntilTimeout(reduceMotion, now().addMSecs(readyCueLength.count()), run);
}

// Schedules itself again until the deadline. A step that comes 14900 ms into the 15000 starts one
// more full sweep; one that comes at 15000 or later starts the fade. With reduced motion the same
// check runs every 200 ms and the phase stays at 0.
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
        // The phase is still 1 from the previous sweep, and setting 1 again would signal nothing.
        // The unanimated jump to 0 is what lets each sweep start over.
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
    // Keeps the current number instead of taking a new one. A cue started or cancelled during the
    // fade raises the counter, and the late reset below then leaves the newer phase alone.
    const quint64 run = m_launchFlashRun;
    setLaunchFlashIntensity(0, Transition::LaunchRainbowFade);
    if (m_state == IslandState::Idle && !m_presentedContent)
        setLayoutSize(size(IslandState::Idle), Transition::LaunchRainbowFade);
    // The phase waits for the 600 ms fade; reset earlier, the rainbow would jump while still
    // visible.
    m_launchFlashTask = Clock::shared().schedule(cueFadeDuration, this, [this, run] {
        if (run != m_launchFlashRun)
            return;
        setLaunchFlashPhase(0, Transition::None);
    });
}

void NotchViewModel::cancelLaunchFlash()
{
    m_launchFlashTask.cancel();
    // Raised even when nothing is lit: a cue still in its settling delay has intensity and phase
    // at 0 and must not start either.
    ++m_launchFlashRun;
    if (m_launchFlashIntensity <= 0 && m_launchFlashPhase <= 0)
        return;
    setLaunchFlashIntensity(0, Transition::None);
    setLaunchFlashPhase(0, Transition::None);
    if (m_state == IslandState::Idle && !m_presentedContent)
        setLayoutSize(size(IslandState::Idle), Transition::None);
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

// The fields change one after the other, with a signal after each. A directly connected slot on
// questionChanged still sees the old answer and streaming flag; chromeChanged comes last, when the
// three agree, and is sent even if none changed.
void NotchViewModel::setAnswerState(const QString &question, const QString &answer, bool isStreaming)
{
    if (m_question != question) {
        m_question = question;
        Q_EMIT questionChanged();
    }
    if (m_answer != answer) {
        m_answer = answer;
        Q_EMIT answerChanged();
    }
    if (m_isStreaming != isStreaming) {
        m_isStreaming = isStreaming;
        Q_EMIT isStreamingChanged();
    }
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

// Only writes the memory that recalledScreen reads, so the next open() acts as if this screen had
// just been closed. Nothing visible changes.
void NotchViewModel::markCollapsedNow(IslandState screen)
{
    m_collapsedAt = now();
    m_collapsedFromScreen = screen;
}

// The new content stands at full opacity at once, while the outline still resizes with animation.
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

// The transition is published before the value, so whoever reacts to contentOpacityChanged finds
// the matching one. It is updated even when the opacity stays the same.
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

// Shares m_layoutTransition with setExpandedShape, and the later call wins. Callers that change
// shape and size together pass the same transition to both.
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

// Intensity and phase have separate transitions because a cue fades in and sweeps at the same
// time.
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

// A counter, not a flag: asking for focus twice in a row gives two new values and two signals.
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
