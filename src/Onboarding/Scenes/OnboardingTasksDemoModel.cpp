#include "OnboardingTasksDemoModel.h"

#include "Onboarding/Kit/DemoCharacters.h"

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace {

// a change of phase springs the island; chips and rows ease
const DemoCurve PhaseSpring = DemoCurve::spring(0.48, 0.86);
const DemoCurve ListEase = DemoCurve::easeInOut(280ms);
constexpr double SpinnerPeriod = 0.8;
// the recording mic pulses once a second, fading to half and shrinking a little
constexpr double PulsePeriod = 1.0;
constexpr double PulseFade = 0.5;
constexpr double PulseShrink = 0.1;

double seconds(DemoTime time)
{
    return double(time.count()) / 1e6;
}

} // namespace

QString OnboardingTasksDemoModel::chipLabel(Chip chip)
{
    switch (chip) {
    case Chip::All:
        return u"All"_qs;
    case Chip::Home:
        return u"Home"_qs;
    case Chip::Work:
        return u"Work"_qs;
    }
    return {};
}

std::optional<OnboardingTasksDemoModel::Chip>
OnboardingTasksDemoModel::chipFromLabel(const QString &label)
{
    for (Chip chip : {Chip::All, Chip::Home, Chip::Work})
        if (chipLabel(chip) == label)
            return chip;
    return std::nullopt;
}

const QList<OnboardingTasksDemoModel::DemoTask> &OnboardingTasksDemoModel::demoTasks()
{
    static const QList<DemoTask> tasks {
        {QUuid(u"11111111-1111-1111-1111-111111111101"_qs), u"Buy milk"_qs, Chip::Home,
         u"Tomorrow"_qs},
        {QUuid(u"11111111-1111-1111-1111-111111111102"_qs), u"Send the report"_qs, Chip::Work,
         std::nullopt},
        {QUuid(u"11111111-1111-1111-1111-111111111103"_qs), u"Call dentist"_qs, Chip::Home,
         u"Fri"_qs},
    };
    return tasks;
}

QList<OnboardingTasksDemoModel::DemoTask> OnboardingTasksDemoModel::filteredTasks(Chip chip)
{
    QList<DemoTask> tasks;
    for (const DemoTask &task : demoTasks())
        if (chip == Chip::All || task.project == chip)
            tasks << task;
    return tasks;
}

double OnboardingTasksDemoModel::islandHeightFor(Phase phase)
{
    return phase == Phase::Tasks ? TasksHeight : NotchBand + FieldHeight + AskInset;
}

OnboardingTasksDemoModel::OnboardingTasksDemoModel(QObject *parent)
    : DemoScene(parent)
{
    m_height.reset(islandHeightFor(Phase::AskIdle));
    for (DemoValue *value : {&m_height, &m_ask, &m_spinner})
        animate(*value);
    for (DemoValue &value : m_chips)
        animate(value);
    for (DemoValue &value : m_rows)
        animate(value);
}

void OnboardingTasksDemoModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    m_height.set(islandHeightFor(phase), now(), PhaseSpring);
    m_ask.set(phase == Phase::Tasks ? 0 : 1, now(), PhaseSpring);
    m_spinner.set(phase == Phase::Processing ? 1 : 0, now(), PhaseSpring);
    touch();
}

void OnboardingTasksDemoModel::setChip(Chip chip)
{
    if (chip == m_chip)
        return;
    m_chip = chip;
    for (int i = 0; i < 3; ++i)
        m_chips[i].set(Chip(i) == chip ? 1 : 0, now(), ListEase);
    updateRows();
    touch();
}

void OnboardingTasksDemoModel::reveal(const QUuid &id)
{
    if (m_visible.contains(id))
        return;
    m_visible.insert(id);
    updateRows();
    touch();
}

void OnboardingTasksDemoModel::updateRows()
{
    const QList<DemoTask> &tasks = demoTasks();
    const QList<DemoTask> listed = filteredTasks(m_chip);
    for (int i = 0; i < tasks.size(); ++i) {
        const bool shown = m_visible.contains(tasks[i].id) && listed.contains(tasks[i]);
        m_rows[i].set(shown ? 1 : 0, now(), ListEase);
    }
}

void OnboardingTasksDemoModel::reset()
{
    setPhase(Phase::AskIdle);
    if (!m_transcript.isEmpty()) {
        m_transcript.clear();
        touch();
    }
    if (!m_visible.isEmpty()) {
        m_visible.clear();
        updateRows();
        touch();
    }
    setChip(Chip::All);
    m_pulse = false;
}

std::vector<DemoStep> OnboardingTasksDemoModel::script()
{
    std::vector<DemoStep> steps;
    steps.push_back({[this] { reset(); }, 700ms});
    steps.push_back({[this] {
                         setPhase(Phase::Recording);
                         m_pulse = true;
                         m_pulseSince = now();
                         touch();
                     },
                     600ms});
    for (const QString &character : demoCharacters(Utterance))
        steps.push_back({[this, character] {
                             m_transcript += character;
                             touch();
                         },
                         36ms});
    steps.push_back({{}, 700ms, /*checks=*/false});
    steps.push_back({[this] {
                         setPhase(Phase::Processing);
                         m_pulse = false;
                     },
                     1100ms});
    steps.push_back({[this] {
                         setPhase(Phase::Tasks);
                         setChip(Chip::All);
                     },
                     0ms});
    for (const DemoTask &task : demoTasks())
        steps.push_back({[this, id = task.id] { reveal(id); }, 450ms});
    steps.push_back({{}, 1400ms, /*checks=*/false});
    steps.push_back({[this] { setChip(Chip::Home); }, 1700ms});
    steps.push_back({[this] { setChip(Chip::Work); }, 1700ms});
    steps.push_back({[this] { setChip(Chip::All); }, 1500ms});
    return steps;
}

bool OnboardingTasksDemoModel::updateEffects(DemoTime now)
{
    bool changed = false;
    double opacity = 1;
    double scale = 1;
    if (m_phase == Phase::Recording && m_pulse) {
        const double wave
            = (1 - std::cos(2 * std::numbers::pi * seconds(now - m_pulseSince) / PulsePeriod)) / 2;
        opacity = 1 - PulseFade * wave;
        scale = 1 - PulseShrink * wave;
    }
    if (opacity != m_micOpacity || scale != m_micScale) {
        m_micOpacity = opacity;
        m_micScale = scale;
        changed = true;
    }
    if (m_spinner.shown() > 0) {
        const double phase = std::fmod(seconds(now) / SpinnerPeriod, 1.0);
        if (phase != m_spinnerPhase) {
            m_spinnerPhase = phase;
            changed = true;
        }
    }
    return changed;
}

QList<double> OnboardingTasksDemoModel::chipHighlight() const
{
    return {m_chips[0].shown(), m_chips[1].shown(), m_chips[2].shown()};
}

QList<double> OnboardingTasksDemoModel::rowPresence() const
{
    return {m_rows[0].shown(), m_rows[1].shown(), m_rows[2].shown()};
}

QVariantList OnboardingTasksDemoModel::taskList() const
{
    QVariantList list;
    for (const DemoTask &task : demoTasks())
        list << QVariantMap {{u"title"_qs, task.title},
                             {u"project"_qs, chipLabel(task.project)},
                             {u"due"_qs, task.due.value_or(QString())}};
    return list;
}

QStringList OnboardingTasksDemoModel::chipLabels() const
{
    return {chipLabel(Chip::All), chipLabel(Chip::Home), chipLabel(Chip::Work)};
}
