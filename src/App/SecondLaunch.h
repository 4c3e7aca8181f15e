#pragma once

#include "LaunchRequest.h"

#include <QString>

class SingleInstance;

// A launch that does not run the program itself: a second launch beside a running Brimlet, or
// one with no display to show anything on. It hands its request to the running Brimlet where it
// can reach one (over the session bus or the data folder's socket, neither of which needs a
// display) and says what came of it.
namespace SecondLaunch {

// What the launch ends with: its exit status and the line for standard error.
struct Outcome
{
    int exitCode = 0;
    QString message;
};

// Hands `action` to the running instance `instance` has found.
Outcome handOver(SingleInstance &instance, const QString &action);

// Why a launch without a display (`missingDisplay` says why there is none) cannot do what it
// was asked.
Outcome cannotRun(const LaunchRequest &request, const QString &missingDisplay);

// A launch without a display (`missingDisplay` says why there is none): the request goes to a
// running Brimlet when one is reachable; otherwise the launch says why it cannot run.
Outcome withoutDisplay(const LaunchRequest &request, const QString &missingDisplay,
                       SingleInstance &instance);

} // namespace SecondLaunch
