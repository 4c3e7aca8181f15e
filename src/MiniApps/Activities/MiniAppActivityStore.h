#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"
#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QList>
#include <QObject>

// The live activities the mini-app pages publish, in memory for the run of the program. At most
// one per identity (app id and activity id), kept sorted: of two media activities the playing one
// first, otherwise by title. Only one app's media plays at a time. After every change the
// desktop's now-playing display is brought in line (MiniAppMediaRemote). Main thread only.
class MiniAppActivityStore : public QObject
{
    Q_OBJECT

public:
    // Activities one app may have at once: a handful of rows on the home strip, and no page can
    // make the island hold (and lay out) thousands.
    static constexpr int MaxActivitiesPerApp = 8;

    explicit MiniAppActivityStore(QObject *parent = nullptr);

    // The program's store, made on first use; tests install their own.
    static MiniAppActivityStore &shared();
    static void setShared(MiniAppActivityStore *store); // nullptr restores the program's store

    const QList<MiniAppActivity> &activities() const { return m_activities; }

    // Whether an activity of this identity would be taken: it replaces one the app has, or the
    // app has fewer than MaxActivitiesPerApp.
    bool admits(const QString &appId, const QString &activityId) const;
    // Replaces the activity of the same identity in place, or appends it; a media activity that
    // plays pauses every other app's playing media; then sorts. An activity the store does not
    // admit is dropped (false).
    bool upsert(const MiniAppActivity &activity);
    void remove(const QString &appId, const QString &activityId);
    void removeAll(const QString &appId);

    // What the ask home shows at `now`: sessions whose end has passed are left out (the store
    // keeps them), and while some media plays, media that does not.
    QList<MiniAppActivity> homeStripActivities(const QDateTime &now) const;
    QList<MiniAppActivity> homeStripActivities() const;

    // Whether `a` goes before `b`: of two media activities, exactly one playing, the playing
    // one; otherwise by title, case-insensitive in the user's locale.
    static bool goesBefore(const MiniAppActivity &a, const MiniAppActivity &b);

Q_SIGNALS:
    void activitiesChanged();
    // The home strip may show another list: after every change, and when a session ends.
    void homeStripChanged();

private:
    void publish(QList<MiniAppActivity> activities);
    // Wakes the home strip at the next end time still ahead.
    void scheduleNextEnd();

    QList<MiniAppActivity> m_activities;
    ScheduledCall m_nextEnd;
};
