#include "OnboardingVideoExporter.h"

#include "Platform/Process/Environment.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

bool OnboardingVideoExporter::isRequested()
{
    return Environment::isSwitchOn("BRIMLET_EXPORT_ONBOARDING_VIDEOS");
}

QCoro::Task<> OnboardingVideoExporter::exportAllIfRequested()
{
    if (!isRequested())
        co_return;
    std::fputs("Brimlet: exporting the onboarding videos is not available yet; nothing was "
               "recorded.\n",
               stderr);
    // Nothing was exported, so the run ends as a failure.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
}
