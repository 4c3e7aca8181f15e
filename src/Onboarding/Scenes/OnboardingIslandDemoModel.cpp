#include "OnboardingIslandDemoModel.h"

using namespace std::chrono_literals;

namespace {

// The island and the desktop's key hint both follow a change of phase over this long.
const DemoCurve PhaseChange = DemoCurve::easeInOut(550ms);
// The open island's chrome fades in and out faster than the outline moves.
const DemoCurve ChromeFade = DemoCurve::easeOut(180ms);
constexpr double HintRise = 10;
constexpr double HintSmallScale = 0.94;

} // namespace

OnboardingIslandDemoModel::Geometry OnboardingIslandDemoModel::geometry(Phase phase)
{
    if (phase == Phase::Expanded)
        return {ExpandedBodyWidth + 2 * ExpandedTopRadius, NotchBand + FieldHeight + AskInset,
                ExpandedTopRadius, ExpandedBottomRadius};
    return {IdleBodyWidth + 2 * IdleTopRadius, IdleHeight, IdleTopRadius, IdleBottomRadius};
}

OnboardingIslandDemoModel::OnboardingIslandDemoModel(QObject *parent)
    : DemoScene(parent)
{
    const Geometry idle = geometry(Phase::Idle);
    m_width.reset(idle.width);
    m_height.reset(idle.height);
    m_topRadius.reset(idle.topRadius);
    m_bottomRadius.reset(idle.bottomRadius);
    for (DemoValue *value : {&m_width, &m_height, &m_topRadius, &m_bottomRadius, &m_chrome,
                             &m_hintOpacity, &m_hintScale, &m_hintOffset})
        animate(*value);
}

void OnboardingIslandDemoModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    const Geometry g = geometry(phase);
    m_width.set(g.width, now(), PhaseChange);
    m_height.set(g.height, now(), PhaseChange);
    m_topRadius.set(g.topRadius, now(), PhaseChange);
    m_bottomRadius.set(g.bottomRadius, now(), PhaseChange);
    m_chrome.set(phase == Phase::Expanded ? 1 : 0, now(), ChromeFade);
    const bool hint = phase == Phase::Hint;
    m_hintOpacity.set(hint ? 1 : 0, now(), PhaseChange);
    m_hintScale.set(hint ? 1 : HintSmallScale, now(), PhaseChange);
    m_hintOffset.set(hint ? 0 : HintRise, now(), PhaseChange);
    touch();
}

void OnboardingIslandDemoModel::setCaretOn(bool on)
{
    if (on == m_caretOn)
        return;
    m_caretOn = on;
    touch();
}

std::vector<DemoStep> OnboardingIslandDemoModel::script()
{
    std::vector<DemoStep> steps;
    steps.push_back({[this] {
                         setPhase(Phase::Idle);
                         setCaretOn(true);
                     },
                     1200ms});
    steps.push_back({[this] { setPhase(Phase::Hint); }, 1400ms});
    // the caret blinks from the moment the island is open: twelve toggles 0.38 s apart
    steps.push_back({[this] { setPhase(Phase::Expanded); }, 380ms});
    for (int i = 0; i < CaretBlinks; ++i)
        steps.push_back({[this] { setCaretOn(!m_caretOn); }, i + 1 < CaretBlinks ? 380ms : 0ms});
    steps.push_back({[this] { setPhase(Phase::Idle); }, 900ms, /*checks=*/false});
    return steps;
}
