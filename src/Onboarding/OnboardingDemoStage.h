#pragma once

// The developer mode that shows the onboarding demo scenes in windows of their own, started by
// BRIMLET_SHOW_ONBOARDING_DEMOS=1. Nothing else of the program starts in this mode.
class OnboardingDemoStage
{
public:
    static bool isRequested();
    static void presentIfRequested();
};
