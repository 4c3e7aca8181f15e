#include "OnboardingSettingsDemoModel.h"

using namespace std::chrono_literals;

namespace {

// the mock window animates every change of the key-saved look over this long
const DemoCurve HighlightChange = DemoCurve::easeInOut(700ms);

} // namespace

OnboardingSettingsDemoModel::OnboardingSettingsDemoModel(QObject *parent)
    : DemoScene(parent)
{
    animate(m_progress);
}

QString OnboardingSettingsDemoModel::keyText(bool highlight)
{
    if (highlight)
        return KeyPrefix + QString(MaskLength, QChar(0x2022));
    return KeyPrefix.left(PlaceholderPrefixLength) + QChar(0x2026);
}

QString OnboardingSettingsDemoModel::keyText() const
{
    return keyText(m_highlight);
}

void OnboardingSettingsDemoModel::setHighlight(bool on)
{
    if (on == m_highlight)
        return;
    m_highlight = on;
    m_progress.set(on ? 1 : 0, now(), HighlightChange);
    touch();
}

std::vector<DemoStep> OnboardingSettingsDemoModel::script()
{
    return {{[this] { setHighlight(false); }, 900ms}, {[this] { setHighlight(true); }, 1600ms}};
}
