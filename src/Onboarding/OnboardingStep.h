#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which demo scene an onboarding page shows.
namespace OnboardingIllustration {
Q_NAMESPACE
QML_ELEMENT

enum class Kind { Island, Ask, Tasks, Apps, Ready };
Q_ENUM_NS(Kind)

} // namespace OnboardingIllustration

using OnboardingIllustrationKind = OnboardingIllustration::Kind;

// One page of the onboarding: its headline, its demo scene and the label of its main button.
struct OnboardingStep
{
    QString id; // also the identity of the page's headline and ("card-" + id) of its card
    QString title;
    OnboardingIllustrationKind illustration = OnboardingIllustrationKind::Island;
    QString primaryLabel;

    bool operator==(const OnboardingStep &) const = default;

    // The five pages, in order. The second page's headline names the hot key; the flow puts in
    // the keys that really open the island (OnboardingFlowModel).
    static const QList<OnboardingStep> &all();
};
