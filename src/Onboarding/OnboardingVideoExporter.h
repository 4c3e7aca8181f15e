#pragma once

#include <QCoroTask>

// The developer mode that records the onboarding demo scenes to video files, started by
// BRIMLET_EXPORT_ONBOARDING_VIDEOS=1 (output folder BRIMLET_EXPORT_DIR). It ends the program
// when it is done, also after a failure.
class OnboardingVideoExporter
{
public:
    static bool isRequested();
    static QCoro::Task<> exportAllIfRequested();
};
