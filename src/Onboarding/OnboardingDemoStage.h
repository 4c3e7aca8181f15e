#pragma once

// The developer mode that shows the onboarding demo scenes in windows of their own, started by
// BRIMLET_SHOW_ONBOARDING_DEMOS=1. Nothing else of the program starts in this mode.
class OnboardingDemoStage
{
public:
    static bool isRequested();
    // The demo scenes are drawn square and without the card's rim: for the demo stage, for the
    // video export, and whenever BRIMLET_EXPORT_SQUARE=1. Read afresh at every call.
    static bool preferSquareChrome();
    static void presentIfRequested();
};
