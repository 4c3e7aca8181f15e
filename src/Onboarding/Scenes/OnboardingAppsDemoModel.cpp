/*
 * Plays a fixed story about the island as a list of timed steps. script() builds the steps, and
 * their actions call small setters that store the new state, give the matching animated value a
 * target and a curve, and call touch(). The setters return early when nothing changes, so
 * repeating a state does not restart its animation. reset() returns the story to its opening state
 * and runs as the first step, so a pass does not depend on where the last one stopped.
 */
#include "OnboardingAppsDemoModel.h"

#include "OnboardingWidgetTexts.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

// a change of phase springs the whole scene
const DemoCurve PhaseSpring = DemoCurve::spring(0.55, 0.88);
const DemoCurve VariantFade = DemoCurve::easeInOut(350ms);
// Longer than the 450 ms between ticks, so while the timer counts the ring gets its next target
// before the last move is over.
const DemoCurve RingWhileRunning = DemoCurve::linear(1000ms);
const DemoCurve RingWhilePaused = DemoCurve::easeInOut(350ms);
const DemoCurve TraceMove = DemoCurve::linear(900ms);
// Shorter than TickWait, so the digits have settled before the next count arrives.
const DemoCurve DigitRoll = DemoCurve::linear(200ms);
constexpr double SpinnerPeriod = 0.8;
constexpr int BreathSteps = 5;
constexpr auto TickWait = 450ms;
constexpr auto BreathWait = 280ms;
constexpr auto VariantWait = 1600ms;

} // namespace

double OnboardingAppsDemoModel::islandHeightFor(Phase phase)
{
    switch (phase) {
    case Phase::Claude:
        // setPhase() does not animate towards this 0: an island on its way out keeps its height
        // and only its presence drops.
        return 0;
    case Phase::Install:
        return 228;
    case Phase::Interactive:
        return 268;
    case Phase::Gallery:
        return 292;
    }
    return 0;
}

std::optional<OnboardingAppsDemoModel::Variant> OnboardingAppsDemoModel::variant(int raw)
{
    // Checked before the cast, because a number outside the enum would otherwise pass as a Variant
    // that has no title.
    if (raw < 0 || raw >= VariantCount)
        return std::nullopt;
    return Variant(raw);
}

QString OnboardingAppsDemoModel::galleryTitle(Variant variant)
{
    switch (variant) {
    case Variant::FocusTimer:
        return u"Focus Timer"_qs;
    case Variant::BoxBreath:
        return u"Box Breath"_qs;
    case Variant::WorldNews:
        return u"World News"_qs;
    case Variant::WeeklyStats:
        return u"Focus Stats"_qs;
    case Variant::FxRates:
        return u"FX Pulse"_qs;
    }
    return {};
}

OnboardingAppsDemoModel::OnboardingAppsDemoModel(QObject *parent)
    : DemoScene(parent)
{
    // The scene opens without an island, so its height starts at that of the first phase that
    // shows one instead of 0.
    m_height.reset(islandHeightFor(Phase::Install));
    m_ring.reset(OnboardingWidgetTexts::timerProgress(m_timerSeconds, FocusPreset));
    m_trace.reset(m_breathProgress);
    for (DemoValue *value :
         {&m_chat, &m_island, &m_height, &m_install, &m_interactive, &m_gallery, &m_userBubble,
          &m_loader, &m_reply, &m_ring, &m_timeRoll, &m_trace, &m_variantMix})
        animate(*value);
}

void OnboardingAppsDemoModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    // Must be read before m_island gets its new target below. The target is asked, not the shown
    // value, so an island still springing out already counts as gone.
    const bool islandWasGone = m_island.target() == 0;
    m_phase = phase;
    const bool island = phase != Phase::Claude;
    m_chat.set(island ? 0 : 1, now(), PhaseSpring);
    m_island.set(island ? 1 : 0, now(), PhaseSpring);
    // an island that comes in does so at its phase's height; one on screen springs to it
    if (island && islandWasGone)
        m_height.reset(islandHeightFor(phase));
    else if (island)
        m_height.set(islandHeightFor(phase), now(), PhaseSpring);
    m_install.set(phase == Phase::Install ? 1 : 0, now(), PhaseSpring);
    m_interactive.set(phase == Phase::Interactive ? 1 : 0, now(), PhaseSpring);
    m_gallery.set(phase == Phase::Gallery ? 1 : 0, now(), PhaseSpring);
    touch();
}

// The flag and the presence must belong together: the flag holds the logical state at once, while
// the presence travels to 0 or 1 along the curve.
void OnboardingAppsDemoModel::setFlag(bool &flag, DemoValue &presence, bool on,
                                      const DemoCurve &curve)
{
    if (flag == on)
        return;
    flag = on;
    presence.set(on ? 1 : 0, now(), curve);
    touch();
}

void OnboardingAppsDemoModel::setTimer(int seconds, bool running)
{
    if (seconds == m_timerSeconds && running == m_timerRunning)
        return;
    const bool secondsChanged = seconds != m_timerSeconds;
    // Saved before the count is overwritten, since previousTimeText() needs the old one during the
    // roll. A mere start or pause leaves it alone.
    if (secondsChanged)
        m_previousTimerSeconds = m_timerSeconds;
    m_timerSeconds = seconds;
    m_timerRunning = running;
    // the ring follows the count: linearly over a second while the timer runs, eased when not;
    // the time's digits roll to the new count
    if (secondsChanged) {
        m_ring.set(OnboardingWidgetTexts::timerProgress(seconds, FocusPreset), now(),
                   running ? RingWhileRunning : RingWhilePaused);
        // Back to 0 first, so that each new count rolls the whole way even when the last roll was
        // cut short.
        m_timeRoll.reset(0);
        m_timeRoll.set(1, now(), DigitRoll);
    }
    touch();
}

QString OnboardingAppsDemoModel::timeText() const
{
    return OnboardingWidgetTexts::timeText(m_timerSeconds);
}

QString OnboardingAppsDemoModel::previousTimeText() const
{
    return OnboardingWidgetTexts::timeText(m_timeRoll.shown() < 1 ? m_previousTimerSeconds
                                                                  : m_timerSeconds);
}

// Counts down by one and stops at 0, keeping the running state as it is.
void OnboardingAppsDemoModel::tick()
{
    if (m_timerSeconds > 0)
        setTimer(m_timerSeconds - 1, m_timerRunning);
}

void OnboardingAppsDemoModel::setBreath(int seconds, double progress)
{
    if (seconds == m_breathSeconds && progress == m_breathProgress)
        return;
    m_breathSeconds = seconds;
    // The count can change while the progress stays the same; the trace is then left to finish its
    // move.
    if (progress != m_breathProgress) {
        m_breathProgress = progress;
        m_trace.set(progress, now(), TraceMove);
    }
    touch();
}

void OnboardingAppsDemoModel::setVariant(int index)
{
    if (index == m_variantIndex)
        return;
    // The app shown until now becomes the one leaving. A change in the middle of a fade starts
    // again from 0 with the newest pair, dropping the app that was leaving before.
    m_variantFrom = m_variantIndex;
    m_variantIndex = index;
    m_variantMix.reset(0);
    m_variantMix.set(1, now(), VariantFade);
    touch();
}

// Goes through the setters where it can, so parts already at rest stay untouched and the others
// animate out.
void OnboardingAppsDemoModel::reset()
{
    setPhase(Phase::Claude);
    setFlag(m_showUserBubble, m_userBubble, false, DemoCurve::easeOut(500ms));
    setFlag(m_showWorkingLoader, m_loader, false, DemoCurve::easeOut(400ms));
    setFlag(m_showClaudeReply, m_reply, false, DemoCurve::easeOut(450ms));
    if (m_installPressed) {
        m_installPressed = false;
        touch();
    }
    setTimer(2699, false);
    setBreath(3, 0.2);
    if (m_variantIndex != 0) {
        // Done by hand because setVariant() would start a cross-fade. With both indexes at 0 and
        // the mix at 1, the gallery is simply back on its first entry.
        m_variantIndex = m_variantFrom = 0;
        m_variantMix.reset(1);
        touch();
    }
}

// Each step is an action and the wait after it. The waits come to 12.05 s before the timer
// appears, 3.5 s on the timer and 6.9 s in the gallery, 22.45 s together.
std::vector<DemoStep> OnboardingAppsDemoModel::script()
{
    std::vector<DemoStep> steps;
    steps.push_back({[this] { reset(); }, 800ms});
    steps.push_back(
        {[this] { setFlag(m_showUserBubble, m_userBubble, true, DemoCurve::easeOut(500ms)); },
         3400ms, /*checks=*/false});
    steps.push_back(
        {[this] { setFlag(m_showWorkingLoader, m_loader, true, DemoCurve::easeOut(400ms)); },
         2400ms});
    steps.push_back(
        {[this] { setFlag(m_showWorkingLoader, m_loader, false, DemoCurve::easeOut(400ms)); },
         200ms});
    steps.push_back(
        {[this] { setFlag(m_showClaudeReply, m_reply, true, DemoCurve::easeOut(450ms)); }, 2800ms,
         /*checks=*/false});
    steps.push_back({[this] { setPhase(Phase::Install); }, 1600ms});
    steps.push_back({[this] {
                         // The press has no animated value behind it, so the flag is set directly
                         // and touch() is called here.
                         m_installPressed = true;
                         touch();
                     },
                     400ms, /*checks=*/false});
    steps.push_back({[this] {
                         m_installPressed = false;
                         touch();
                     },
                     450ms, /*checks=*/false});
    steps.push_back({[this] {
                         setPhase(Phase::Interactive);
                         // Jumps from the resting count to 1980 in the same step as the phase, so
                         // the timer comes in already running.
                         setTimer(1980, true);
                     },
                     0ms});
    // a tick: check, wait, then count down
    const auto ticks = [&steps, this](int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back({{}, TickWait});
            steps.push_back({[this] { tick(); }, 0ms, /*checks=*/false});
        }
    };
    // Four ticks take 1980 down to 1976; the two after the pause end at 1974.
    ticks(4);
    // m_timerSeconds is read when the step runs, not when the list is built, so the pause keeps
    // whatever count the ticks reached. Only the running flag changes, and the ring and digits
    // stay put.
    steps.push_back({[this] { setTimer(m_timerSeconds, false); }, 450ms, /*checks=*/false});
    steps.push_back({[this] { setTimer(m_timerSeconds, true); }, 0ms, /*checks=*/false});
    ticks(2);
    steps.push_back({{}, 350ms, /*checks=*/false});
    // the gallery opens directly on its first app: both change at the same moment
    steps.push_back({[this] { setPhase(Phase::Gallery); }, 0ms});
    steps.push_back({[this] { setVariant(int(Variant::BoxBreath)); }, 0ms});
    // The count goes 4, 3, 2, 1, 4 while the progress goes 0.2, 0.4, 0.6, 0.8, 1. The first 0.2 is
    // what reset() left, so that step changes only the count.
    for (int s = 0; s < BreathSteps; ++s)
        steps.push_back(
            {[this, s] { setBreath(4 - (s % 4), double(s + 1) / BreathSteps); }, BreathWait});
    for (Variant v : {Variant::WorldNews, Variant::WeeklyStats, Variant::FxRates})
        steps.push_back({[this, v] { setVariant(int(v)); }, VariantWait});
    steps.push_back({{}, 700ms, /*checks=*/false});
    return steps;
}

// Returns true only when the spinner's phase moved. With the loader gone the phase keeps its last
// value.
bool OnboardingAppsDemoModel::updateEffects(DemoTime now)
{
    if (m_loader.shown() <= 0)
        return false;
    // Taken from the clock, not added up frame by frame, so skipped frames cause no drift. A count
    // of 1000000 is 1 s, or 1.25 turns, which leaves 0.25.
    const double phase = std::fmod(double(now.count()) / 1e6 / SpinnerPeriod, 1.0);
    if (phase == m_spinnerPhase)
        return false;
    m_spinnerPhase = phase;
    return true;
}

// Follows the enum's order, so a title's position in the list equals its variantIndex.
QStringList OnboardingAppsDemoModel::variantTitles() const
{
    QStringList titles;
    for (int i = 0; i < VariantCount; ++i)
        titles << galleryTitle(Variant(i));
    return titles;
}

QVariantList OnboardingAppsDemoModel::newsItems() const
{
    const auto item = [](const QString &headline, const QString &source) {
        return QVariantMap {
            {u"headline"_qs, headline}, {u"source"_qs, source}, {u"action"_qs, u"Read"_qs}};
    };
    return {item(u"Markets steady as tech leads gains"_qs, u"Bloomberg · 12m"_qs),
            item(u"City marathon draws record crowd"_qs, u"Reuters · 1h"_qs),
            item(u"New study on sleep and focus"_qs, u"Nature · 3h"_qs)};
}

// Seven bars, as many as statsDays() has labels; keep both lists the same length.
QList<double> OnboardingAppsDemoModel::statsBars() const
{
    return {0.35, 0.55, 0.42, 0.78, 0.62, 0.88, 0.7};
}

QStringList OnboardingAppsDemoModel::statsDays() const
{
    return {u"M"_qs, u"T"_qs, u"W"_qs, u"T"_qs, u"F"_qs, u"S"_qs, u"S"_qs};
}

QList<double> OnboardingAppsDemoModel::fxSpark() const
{
    return {13.1, 13.2, 13.05, 13.3, 13.25, 13.4, 13.47};
}
