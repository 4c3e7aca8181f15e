/*
 * Works out how a launch that does not run the program ends, as an exit status and a line that the
 * caller is left to print. withoutDisplay() looks for a running instance and hands the request
 * over, or else refuses; cannotRun() refuses without looking. Status 0 means the request was sent,
 * and every other outcome here is 1.
 */
#include "SecondLaunch.h"

#include "AppDelegate.h"

#include "Platform/Process/SingleInstance.h"

namespace {

// What the launch would have done itself, as its refusal names it.
QString whatWasAsked(const QString &action)
{
    if (action == AppDelegate::OpenSettingsAction)
        return QStringLiteral("open Settings");
    // An empty action is refused as a start, although withoutDisplay() would hand the same request
    // to a running instance as a toggle.
    if (action.isEmpty())
        return QStringLiteral("start");
    return QStringLiteral("toggle the island");
}

// "brimlet: cannot open Settings without a display (DISPLAY is not set)" and what follows.
SecondLaunch::Outcome refusal(const QString &action, const QString &missingDisplay,
                              const QString &tail = {})
{
    // An empty action with "DISPLAY is not set" and no tail reads "brimlet: cannot start without a
    // display (DISPLAY is not set)." The three-argument arg() fills all places in one pass, so a
    // "%1" inside the display text stays as it is.
    return {1,
            QStringLiteral("brimlet: cannot %1 without a display (%2)%3.\n")
                .arg(whatWasAsked(action), missingDisplay, tail)};
}

} // namespace

namespace SecondLaunch {

Outcome handOver(SingleInstance &instance, const QString &action)
{
    if (!instance.sendAction(action))
        return {1, QStringLiteral("Brimlet is already running but did not answer.\n")};
    if (action == AppDelegate::OpenSettingsAction)
        return {0, QStringLiteral("Brimlet is already running; it opens Settings.\n")};
    return {0, QStringLiteral("Brimlet is already running; its island was toggled.\n")};
}

Outcome cannotRun(const LaunchRequest &request, const QString &missingDisplay)
{
    return refusal(request.action, missingDisplay);
}

Outcome withoutDisplay(const LaunchRequest &request, const QString &missingDisplay,
                       SingleInstance &instance)
{
    // The search has to come first, since handOver() sends to the instance it has found.
    if (instance.findRunning())
        return handOver(instance, request.actionForRunningInstance());
    return refusal(request.action, missingDisplay,
                   QStringLiteral(", and no running Brimlet could take the request"));
}

} // namespace SecondLaunch
