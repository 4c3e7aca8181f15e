#pragma once

#include "MiniApps/MiniAppWebViewKeeping.h"

#include <QSet>
#include <QStringList>

// The parked web views for tests of the parts that call them: nothing runs, and what is asked of
// the pages is recorded. Installed with MiniAppWebViewKeeping::install().
class RecordingWebViewKeeper : public MiniAppWebViewKeeping
{
public:
    QSet<QString> parked;
    QStringList discarded;
    QStringList actions; // "appId|activityId|word"
    QStringList paused; // "appId|activityId"
    QStringList chromeActions;

    bool hasParked(const QString &appId) const override { return parked.contains(appId); }
    void discard(const QString &appId) override { discarded.append(appId); }
    void invokeActivityAction(const QString &appId, const QString &activityId,
                              MiniAppActivityAction action) override
    {
        actions.append(appId + QLatin1Char('|') + activityId + QLatin1Char('|')
                       + miniAppActivityActionWord(action));
    }
    void pauseMediaPlayback(const QString &appId, const QString &activityId) override
    {
        paused.append(appId + QLatin1Char('|') + activityId);
    }
    void invokeChromeAction(const QString &appId) override { chromeActions.append(appId); }
};
