/*
 * Keeps the list of published activities and tells its listeners and the desktop's media display
 * about it. The methods that change the list edit a copy and hand it to publish, which compares it
 * with the current list, stores it, sets the timer anew and emits the signals. The home strip's
 * rows are filtered from the stored list when asked for, so a session that ends changes nothing in
 * the list: the timer set by scheduleNextEnd only signals that the strip should be read again.
 */
#include "MiniAppActivityStore.h"

#include "MiniApps/MiniAppMediaRemote.h"
#include "MiniApps/MiniAppWebViewKeeping.h"

#include <QCollator>

#include <algorithm>
#include <chrono>

namespace {

// Borrowed, not owned: it has to be reset through setShared before the store it points to is
// destroyed.
MiniAppActivityStore *g_override = nullptr;

// An end further ahead than this is looked at again after this long (timers take an int).
constexpr std::chrono::milliseconds longestWait {std::chrono::hours(24)};

bool isPlayingMedia(const MiniAppActivity &activity)
{
    return activity.kind == MiniAppActivity::Kind::Media && activity.isPlaying;
}

// An end exactly at `now` counts as ended, the same moment displayDetail starts to read 00:00.
// Without an end time an activity never ends.
bool hasEnded(const MiniAppActivity &activity, const QDateTime &now)
{
    return activity.endsAt && now.msecsTo(*activity.endsAt) <= 0;
}

// Stable and safe whatever the rule: mixed sessions and media do not order strictly, which
// the library's sorts do not promise to survive. The lists are a handful of rows.
void insertionSort(QList<MiniAppActivity> &list)
{
    // The rows before i are already placed; row i walks left past the rows it goes before and is
    // moved once. Rows that compare equal do not pass each other.
    for (qsizetype i = 1; i < list.size(); ++i) {
        qsizetype j = i;
        while (j > 0 && MiniAppActivityStore::goesBefore(list.at(i), list.at(j - 1)))
            --j;
        if (j != i)
            list.move(i, j);
    }
}

} // namespace

MiniAppActivityStore::MiniAppActivityStore(QObject *parent)
    : QObject(parent)
{
}

MiniAppActivityStore &MiniAppActivityStore::shared()
{
    if (g_override)
        return *g_override;
    static MiniAppActivityStore store;
    return store;
}

void MiniAppActivityStore::setShared(MiniAppActivityStore *store)
{
    g_override = store;
}

// Not a strict order, so it must not be given to std::sort: playing media "Z" goes before paused
// media "A", "A" goes before a session "M" by title, and "M" goes before "Z", which closes a ring.
bool MiniAppActivityStore::goesBefore(const MiniAppActivity &a, const MiniAppActivity &b)
{
    using Kind = MiniAppActivity::Kind;
    if (a.kind == Kind::Media && b.kind == Kind::Media && a.isPlaying != b.isPlaying)
        return a.isPlaying;
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a.title, b.title) < 0;
}

bool MiniAppActivityStore::admits(const QString &appId, const QString &activityId) const
{
    int ofApp = 0;
    for (const MiniAppActivity &a : m_activities) {
        if (a.appId != appId)
            continue;
        // A replacement adds no row, so an app that is full can still update what it shows: with 8
        // activities a known id is admitted, a ninth is not.
        if (a.activityId == activityId)
            return true;
        ++ofApp;
    }
    return ofApp < MaxActivitiesPerApp;
}

bool MiniAppActivityStore::upsert(const MiniAppActivity &activity)
{
    if (!admits(activity.appId, activity.activityId))
        return false;
    QList<MiniAppActivity> next = m_activities;
    const auto same = std::find_if(next.begin(), next.end(), [&](const MiniAppActivity &a) {
        return a.appId == activity.appId && a.activityId == activity.activityId;
    });
    if (same != next.end())
        *same = activity;
    else
        next.append(activity);

    // One app's media plays at a time: the others are told to pause.
    QList<MiniAppActivity> paused;
    if (isPlayingMedia(activity)) {
        for (MiniAppActivity &other : next) {
            // Only other apps are paused; a second playing activity of the same app keeps its
            // state.
            if (other.appId != activity.appId && isPlayingMedia(other)) {
                other.isPlaying = false;
                paused.append(other);
            }
        }
    }
    insertionSort(next);
    publish(std::move(next));
    // Told after publish, when the new list is in place. A pause that led back into the store any
    // earlier would have its change overwritten by `next`.
    for (const MiniAppActivity &other : std::as_const(paused))
        MiniAppWebViewKeeping::current().pauseMediaPlayback(other.appId, other.activityId);
    return true;
}

void MiniAppActivityStore::remove(const QString &appId, const QString &activityId)
{
    QList<MiniAppActivity> next = m_activities;
    // An unknown identity leaves the copy equal to the list, so publish emits no signal.
    next.removeIf(
        [&](const MiniAppActivity &a) { return a.appId == appId && a.activityId == activityId; });
    publish(std::move(next));
}

void MiniAppActivityStore::removeAll(const QString &appId)
{
    QList<MiniAppActivity> next = m_activities;
    next.removeIf([&](const MiniAppActivity &a) { return a.appId == appId; });
    publish(std::move(next));
}

QList<MiniAppActivity> MiniAppActivityStore::homeStripActivities(const QDateTime &now) const
{
    QList<MiniAppActivity> shown;
    for (const MiniAppActivity &activity : m_activities) {
        if (!hasEnded(activity, now))
            shown.append(activity);
    }
    // Asked after the ended rows are gone: playing media whose end has passed does not hide the
    // paused ones.
    if (std::any_of(shown.cbegin(), shown.cend(), isPlayingMedia)) {
        shown.removeIf([](const MiniAppActivity &a) {
            return a.kind == MiniAppActivity::Kind::Media && !a.isPlaying;
        });
    }
    return shown;
}

QList<MiniAppActivity> MiniAppActivityStore::homeStripActivities() const
{
    // asked many times a step by the island's sizes: with nothing published (mostly), not even
    // the clock, whose local time looks up the time zone each time
    if (m_activities.isEmpty())
        return {};
    return homeStripActivities(Clock::shared().now());
}

void MiniAppActivityStore::publish(QList<MiniAppActivity> activities)
{
    // Compared before the move, which replaces the old list.
    const bool changed = activities != m_activities;
    m_activities = std::move(activities);
    if (changed) {
        scheduleNextEnd();
        Q_EMIT activitiesChanged();
        Q_EMIT homeStripChanged();
    }
    // Now playing follows every change, and is told also when nothing changed.
    MiniAppMediaRemote::shared().sync(m_activities);
}

void MiniAppActivityStore::scheduleNextEnd()
{
    const QDateTime now = Clock::shared().now();
    std::optional<qint64> soonest;
    for (const MiniAppActivity &activity : std::as_const(m_activities)) {
        if (!activity.endsAt)
            continue;
        const qint64 left = now.msecsTo(*activity.endsAt);
        // Ends already reached are skipped; a wait of zero or less would wake the timer again and
        // again.
        if (left > 0 && (!soonest || left < *soonest))
            soonest = left;
    }
    if (!soonest) {
        m_nextEnd.cancel();
        return;
    }
    // An end 30 hours ahead wakes after 24 hours and then after the remaining 6; the strip's
    // signal goes out at both.
    const auto wait = std::min(std::chrono::milliseconds(*soonest), longestWait);
    m_nextEnd = Clock::shared().schedule(wait, this, [this] {
        scheduleNextEnd();
        Q_EMIT homeStripChanged();
    });
}
