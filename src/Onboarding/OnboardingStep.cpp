/*
 * Holds the onboarding's fixed page texts, demo scenes and button labels as one shared table, in
 * the order the pages are shown.
 */
#include "OnboardingStep.h"

const QList<OnboardingStep> &OnboardingStep::all()
{
    using Kind = OnboardingIllustrationKind;
    // Built on the first call and kept until the program ends, so references to the list or its
    // steps stay valid.
    static const QList<OnboardingStep> steps {
        {u"island"_qs, u"Brimlet lives at the top of your screen — one gesture, no extra window"_qs,
         Kind::Island, u"Next"_qs},
        {u"ask"_qs, u"Press Alt+Space, ask anything — short answers with sources"_qs, Kind::Ask,
         u"Next"_qs},
        {u"tasks"_qs, u"Speak your to-dos — they land in Home and Work"_qs, Kind::Tasks,
         u"Next"_qs},
        {u"apps"_qs, u"Describe an app in Claude — install it in the island"_qs, Kind::Apps,
         u"Next"_qs},
        {u"ready"_qs, u"Add your Claude API key in Settings, then start asking"_qs, Kind::Ready,
         u"Open Settings"_qs},
    };
    return steps;
}
