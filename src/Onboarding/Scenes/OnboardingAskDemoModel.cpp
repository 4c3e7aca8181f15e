/*
 * Plays the sample questions one after another: each is typed, thought about and answered on an
 * island that changes size. script() lists the steps, whose actions go through setCase(),
 * setTyped() and setPhase(). The first and last of these store the state and then call
 * moveIsland(), which derives every animated target from phase and case. The getters at the end
 * turn the sample data into what the view can show.
 */
#include "OnboardingAskDemoModel.h"

#include "OnboardingInlineMarkdown.h"

#include "Onboarding/Kit/DemoCharacters.h"

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Every change of phase or question springs the island and its parts.
const DemoCurve Spring = DemoCurve::spring(0.48, 0.86);
// one turn of the spinner
constexpr double SpinnerPeriod = 0.8;

} // namespace

OnboardingAskDemoModel::OnboardingAskDemoModel(QObject *parent)
    : DemoScene(parent)
{
    const QSizeF size = islandSize(Phase::Idle, 0);
    // Reset, not set, so the island has its resting size from the start instead of growing into
    // it.
    m_width.reset(size.width());
    m_height.reset(size.height());
    m_widget = current().widget();
    for (DemoValue *value : {&m_width, &m_height, &m_ask, &m_answer, &m_spinner})
        animate(*value);
}

// Only an answer's size depends on the case; the other phases share one size, so caseIndex is
// ignored for them.
QSizeF OnboardingAskDemoModel::islandSize(Phase phase, int caseIndex) const
{
    if (phase == Phase::Answer)
        return {AnswerBodyWidth + 2 * TopRadius, OnboardingAskCase::at(caseIndex).answerHeight};
    return {AskBodyWidth + 2 * TopRadius, NotchBand + FieldHeight + AskInset};
}

// Reads m_phase and m_caseIndex, so callers must store the new value first.
void OnboardingAskDemoModel::moveIsland()
{
    const QSizeF size = islandSize(m_phase, m_caseIndex);
    m_width.set(size.width(), now(), Spring);
    m_height.set(size.height(), now(), Spring);
    const bool answering = m_phase == Phase::Answer;
    m_ask.set(answering ? 0 : 1, now(), Spring);
    m_answer.set(answering ? 1 : 0, now(), Spring);
    m_spinner.set(m_phase == Phase::Thinking ? 1 : 0, now(), Spring);
}

void OnboardingAskDemoModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    // The card is rebuilt only when an answer to another case opens. Moving on to the next
    // question leaves the old card in place while the answer goes out.
    if (phase == Phase::Answer && m_answerIndex != m_caseIndex) {
        m_answerIndex = m_caseIndex;
        m_widget = current().widget();
    }
    moveIsland();
    touch();
}

// In the script this runs while the previous answer is still up, so it briefly aims at the new
// answer's height; setPhase(Idle) in the same step replaces that target.
void OnboardingAskDemoModel::setCase(int index)
{
    if (index == m_caseIndex)
        return;
    m_caseIndex = index;
    moveIsland();
    touch();
}

void OnboardingAskDemoModel::setTyped(const QString &typed)
{
    if (typed == m_typed)
        return;
    m_typed = typed;
    touch();
}

std::vector<DemoStep> OnboardingAskDemoModel::script()
{
    std::vector<DemoStep> steps;
    const int count = int(OnboardingAskCase::all().size());
    for (int i = 0; i < count; ++i) {
        const QString question = OnboardingAskCase::at(i).questionText;
        steps.push_back({[this, i] {
                             setCase(i);
                             // The typing steps append to m_typed, so it has to be empty before
                             // they start.
                             setTyped({});
                             setPhase(Phase::Idle);
                         },
                         600ms});
        steps.push_back({[this] { setPhase(Phase::Typing); }, 0ms, /*checks=*/false});
        // one user-perceived character at a time
        for (const QString &character : demoCharacters(question))
            steps.push_back({[this, character] { setTyped(m_typed + character); }, 36ms});
        steps.push_back({{}, 500ms, /*checks=*/false});
        steps.push_back({[this, question] {
                             setPhase(Phase::Thinking);
                             // Sets the whole question, so the text is complete here whatever the
                             // typing steps left.
                             setTyped(question);
                         },
                         900ms, /*checks=*/false});
        steps.push_back({[this] { setPhase(Phase::Answer); }, 4500ms});
    }
    return steps;
}

bool OnboardingAskDemoModel::updateEffects(DemoTime now)
{
    // Without a visible spinner there is nothing to turn, and reporting no change spares a
    // needless update.
    if (m_spinner.shown() <= 0)
        return false;
    const double seconds = double(now.count()) / 1e6;
    const double phase = std::fmod(seconds / SpinnerPeriod, 1.0);
    if (phase == m_spinnerPhase)
        return false;
    m_spinnerPhase = phase;
    return true;
}

QString OnboardingAskDemoModel::answerText() const
{
    // If the markdown cannot be converted, the raw text is shown escaped, so its characters are
    // not read as markup.
    const QString &markdown = answered().answerMarkdown;
    return OnboardingInlineMarkdown::toStyledText(markdown).value_or(
        OnboardingInlineMarkdown::escaped(markdown));
}

// Tests the same conversion as answerText(), so the two agree on whether the text is styled or the
// escaped fallback.
bool OnboardingAskDemoModel::answerIsStyled() const
{
    return OnboardingInlineMarkdown::toStyledText(answered().answerMarkdown).has_value();
}

// An empty address means the case has no image of its own.
QUrl OnboardingAskDemoModel::thumbAsset() const
{
    if (!answered().thumbAsset)
        return {};
    return QUrl(OnboardingAskCase::assetUrl(*answered().thumbAsset));
}

// Maps each option to the keys title, host and favicon, with the asset name already made into an
// address. Cases without options give an empty list.
QVariantList OnboardingAskDemoModel::sourceOptions() const
{
    QVariantList list;
    for (const OnboardingAskCase::SourceOption &option : answered().sourceOptions)
        list << QVariantMap {{u"title"_qs, option.title},
                             {u"host"_qs, option.host},
                             {u"favicon"_qs, OnboardingAskCase::assetUrl(option.favicon)}};
    return list;
}

// The wiki and sports getters read one shared record each, whatever question is current.
QString OnboardingAskDemoModel::wikiTitle() const
{
    return OnboardingAskCase::wiki().title;
}

QString OnboardingAskDemoModel::wikiExtract() const
{
    return OnboardingAskCase::wiki().extract;
}

QUrl OnboardingAskDemoModel::wikiPortrait() const
{
    return QUrl(OnboardingAskCase::assetUrl(OnboardingAskCase::wiki().portraitAsset));
}

QUrl OnboardingAskDemoModel::sportsHomeBadge() const
{
    return QUrl(OnboardingAskCase::assetUrl(OnboardingAskCase::sports().homeBadge));
}

QUrl OnboardingAskDemoModel::sportsAwayBadge() const
{
    return QUrl(OnboardingAskCase::assetUrl(OnboardingAskCase::sports().awayBadge));
}
