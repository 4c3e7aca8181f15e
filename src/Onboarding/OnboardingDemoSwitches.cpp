/*
 * Passes the demo stage's square-chrome switch on to QML, keeping no state.
 */
#include "OnboardingDemoSwitches.h"

#include "OnboardingDemoStage.h"

OnboardingDemoSwitches::OnboardingDemoSwitches(QObject *parent)
    : QObject(parent)
{
}

bool OnboardingDemoSwitches::preferSquareChrome()
{
    return OnboardingDemoStage::preferSquareChrome();
}
