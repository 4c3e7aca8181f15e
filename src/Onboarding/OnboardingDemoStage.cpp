#include "OnboardingDemoStage.h"

#include "OnboardingVideoExporter.h"

#include "Platform/Desktop/AppActivation.h"
#include "Platform/Process/Environment.h"
#include "Settings/QmlWindow.h"

#include <QQuickWindow>

bool OnboardingDemoStage::isRequested()
{
    return Environment::isSwitchOn("BRIMLET_SHOW_ONBOARDING_DEMOS");
}

bool OnboardingDemoStage::preferSquareChrome()
{
    return isRequested() || OnboardingVideoExporter::isRequested()
        || Environment::isSwitchOn("BRIMLET_EXPORT_SQUARE");
}

void OnboardingDemoStage::presentIfRequested()
{
    if (!isRequested())
        return;
    AppActivation::shared().setPolicy(AppActivation::Policy::Regular);
    AppActivation::shared().activate();
    // Lives for the rest of the run, as the demo stage is all this run does.
    static QQuickWindow *stage = QmlWindow::create(
        QStringLiteral("qrc:/Brimlet/Onboarding/OnboardingDemoStageWindow.qml"), {});
    if (stage) {
        stage->show();
        stage->raise();
    }
}
