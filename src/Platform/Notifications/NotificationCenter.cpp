/*
 * Holds notification requests until their time comes, hands them to the backend, and remembers the
 * shown ones so that clicks on them can be answered. deliverMissed(), once at the start, and
 * fireDue(), from then on, move due requests out of m_pending and into m_shown through deliver().
 * show() then waits for the backend: success records the service's id, failure puts the request
 * back in m_pending with a time to retry. Both collections are saved to one JSON file. Requests
 * can be added before start(), but nothing is delivered until it is called.
 */
#include "NotificationCenter.h"

#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>
#include <limits>

using namespace std::chrono_literals;

namespace {

constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;
// Notifications the user leaves on screen are remembered so their buttons still work after a
// restart; past this many, the oldest are forgotten.
constexpr qsizetype MaxRememberedShown = 200;
constexpr auto DefaultActionTitle = "Open";

QPointer<NotificationCenter> g_current;

} // namespace

NotificationCenter::NotificationCenter(std::unique_ptr<NotificationBackend> backend,
                                       const QString &filePath, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_filePath(filePath)
    , m_clock(clock)
{
    // Connected from construction, so a click on a notification left by an earlier run is matched
    // as soon as load() has restored its id.
    connect(m_backend.get(), &NotificationBackend::actionInvoked, this,
            &NotificationCenter::onActionInvoked);
    connect(m_backend.get(), &NotificationBackend::closed, this, &NotificationCenter::onClosed);
    load();
}

NotificationCenter::~NotificationCenter()
{
    // The QPointer would clear itself only in QObject's destructor, after the members are gone.
    // Another centre that has become current meanwhile is left in place.
    if (g_current == this)
        g_current = nullptr;
}

NotificationCenter *NotificationCenter::current()
{
    return g_current;
}

void NotificationCenter::setCurrent(NotificationCenter *center)
{
    g_current = center;
}

void NotificationCenter::start()
{
    if (m_started)
        return;
    m_started = true;
    // Overdue requests must leave m_pending before the timer is armed; otherwise fireDue() would
    // show them all, without the choice of one per thread.
    deliverMissed();
    armTimer();
}

QCoro::Task<NotificationAccessStatus> NotificationCenter::accessStatus()
{
    const bool available = co_await m_backend->isAvailable();
    co_return available ? NotificationAccessStatus::Allowed : NotificationAccessStatus::Denied;
}

QCoro::Task<bool> NotificationCenter::requestAuthorization()
{
    // There is no permission to ask the user for, so this is the same test as accessStatus().
    co_return co_await m_backend->isAvailable();
}

QCoro::Task<bool> NotificationCenter::add(NotificationRequest request)
{
    // The identifier is the key for replacing, removing and retrying, so an empty one is refused
    // and nothing changes.
    if (request.identifier.isEmpty() || !request.trigger.isStorable())
        co_return false;
    request.trigger.fireDate = request.trigger.fireDate.toUTC();
    // A request added anew must not wait out the retry delay of an earlier one with its
    // identifier.
    m_retryAt.remove(request.identifier);
    const auto same = std::find_if(m_pending.begin(), m_pending.end(), [&](const auto &pending) {
        return pending.identifier == request.identifier;
    });
    if (same != m_pending.end())
        *same = std::move(request);
    else
        m_pending.append(std::move(request));
    save();
    Q_EMIT pendingChanged();
    // Also arms the timer. A request whose time has already passed is delivered here, before add()
    // returns its result.
    fireDue();
    co_return true;
}

QList<DeliveredNotification> NotificationCenter::deliveredNotifications() const
{
    // Sorted by key, which is the order of delivery. Notifications still waiting for the service's
    // answer are listed too.
    QList<std::pair<quint64, DeliveredNotification>> ordered;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (!it->removed)
            ordered.append({it.key(), {it->request, it->date}});
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<DeliveredNotification> list;
    for (auto &[key, notification] : ordered)
        list.append(std::move(notification));
    return list;
}

void NotificationCenter::removePendingRequests(const QStringList &identifiers)
{
    const qsizetype removed = m_pending.removeIf([&](const NotificationRequest &request) {
        return identifiers.contains(request.identifier);
    });
    // Done before the early return, so a retry time goes even when no pending request matched.
    for (const QString &id : identifiers)
        m_retryAt.remove(id);
    if (removed == 0)
        return;
    save();
    Q_EMIT pendingChanged();
    // The timer may have been set for a request that is now gone.
    armTimer();
}

void NotificationCenter::removeDeliveredNotifications(const QStringList &identifiers)
{
    // One identifier can have several shown entries, as a repeated request gets a new key at each
    // delivery; all of them are taken.
    bool changed = false;
    QList<uint> toClose;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!identifiers.contains(it->request.identifier) || it->removed) {
            ++it;
            continue;
        }
        changed = true;
        if (it->serviceId == 0) { // still on its way: closed when the service answers
            it->removed = true;
            ++it;
            continue;
        }
        toClose.append(it->serviceId);
        it = m_shown.erase(it);
    }
    if (changed)
        save();
    // Closed after the loop, since a backend that emits closed() at once makes onClosed() erase
    // from m_shown, which would upset the iterator above.
    for (const uint id : std::as_const(toClose))
        m_backend->close(id);
}

void NotificationCenter::setCategories(const QList<NotificationCategory> &categories)
{
    // The new list replaces the old one entirely; of two categories with one identifier the later
    // wins. Notifications already handed to the backend keep their buttons.
    m_categories.clear();
    for (const NotificationCategory &category : categories)
        m_categories.insert(category.identifier, category);
}

void NotificationCenter::load()
{
    if (m_filePath.isEmpty())
        return;
    const AtomicFile::ReadResult file = AtomicFile::read(m_filePath, MaxFileBytes);
    if (file.status == AtomicFile::ReadStatus::Missing)
        return;

    // A failed read arrives with its error text here, and so takes the same path as a file that
    // does not parse.
    QString problem = file.error;
    QJsonObject root;
    if (file.status == AtomicFile::ReadStatus::Ok) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &parseError);
        // A file holding just [] is valid JSON without a parse error, and is reported as "not an
        // object".
        if (document.isObject())
            root = document.object();
        else
            problem = parseError.error != QJsonParseError::NoError
                ? parseError.errorString()
                : QStringLiteral("not an object");
    }
    if (!problem.isEmpty()) {
        // Nothing of an unreadable file is used, and it is kept aside rather than overwritten.
        m_loadReport.unreadable = true;
        m_loadReport.problem = problem;
        keepFileAside();
        return;
    }

    // One record that does not read (an app's, a reminder's) costs only itself.
    int skipped = 0;
    for (const QJsonValue &value : root.value(QStringLiteral("pending")).toArray()) {
        if (const auto request = NotificationRequest::fromJson(value.toObject()))
            m_pending.append(*request);
        else
            ++skipped;
    }
    for (const QJsonValue &value : root.value(QStringLiteral("delivered")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto request
            = NotificationRequest::fromJson(object.value(QStringLiteral("request")).toObject());
        const auto date = JsonCoding::parseIso8601(object.value(QStringLiteral("date")).toString());
        const qint64 serviceId = object.value(QStringLiteral("serviceId")).toInteger();
        // Zero means "no answer yet" in memory, so it cannot stand for a restored notification; a
        // missing field reads as 0 as well. The upper bound matters for the cast below: 4294967296
        // would wrap to 0.
        if (!request || !date || serviceId <= 0 || serviceId > std::numeric_limits<uint>::max()) {
            ++skipped;
            continue;
        }
        // Keys are numbered afresh, but save() writes the entries in key order, so the order of
        // delivery survives a restart.
        m_shown.insert(m_nextShownKey++, {*request, *date, uint(serviceId), false});
    }
    if (skipped == 0)
        return;
    m_loadReport.skippedRecords = skipped;
    m_loadReport.problem = QStringLiteral("%1 record(s) do not read").arg(skipped);
    keepFileAside();
    // The records that read are written back at once: the file was moved aside, and a program
    // stopped before the next change would otherwise start without them.
    save();
}

void NotificationCenter::keepFileAside()
{
    // The path recorded here also permits save() to write again; while it is empty after a faulty
    // load, the file stays untouched.
    if (const auto aside = AtomicFile::moveAside(m_filePath, m_clock->now()))
        m_loadReport.movedAsidePath = *aside;
    qCWarning(lcApp,
              "Brimlet: the pending notifications in %s could not all be read (%s); kept as %s",
              qPrintable(m_filePath), qPrintable(m_loadReport.problem),
              qPrintable(m_loadReport.movedAsidePath.isEmpty() ? QStringLiteral("(could not move)")
                                                               : m_loadReport.movedAsidePath));
}

void NotificationCenter::save()
{
    if (m_filePath.isEmpty())
        return;
    // A file that did not all read and could not be moved aside is never overwritten.
    if ((m_loadReport.unreadable || m_loadReport.skippedRecords > 0)
        && m_loadReport.movedAsidePath.isEmpty())
        return;
    QJsonArray pending;
    for (const NotificationRequest &request : std::as_const(m_pending))
        pending.append(request.toJson());
    QJsonArray delivered;
    QList<quint64> keys = m_shown.keys();
    std::sort(keys.begin(), keys.end());
    for (const quint64 key : std::as_const(keys)) {
        const Shown &shown = m_shown[key];
        if (shown.removed)
            continue;
        // On its way: not shown for sure until the service answers, so a program stopped
        // meanwhile delivers it again at its next start.
        if (shown.serviceId == 0) {
            // When "a" is on its way and a newer "a" has been added, only the newer one is
            // written, so the next start does not find both.
            const QString &id = shown.request.identifier;
            const bool replaced = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                              [&](const auto &p) { return p.identifier == id; });
            if (!replaced)
                pending.append(shown.request.toJson());
            continue;
        }
        delivered.append(QJsonObject {{QStringLiteral("request"), shown.request.toJson()},
                                      {QStringLiteral("date"), JsonCoding::iso8601(shown.date)},
                                      {QStringLiteral("serviceId"), qint64(shown.serviceId)}});
    }
    const QJsonObject root {{QStringLiteral("pending"), pending},
                            {QStringLiteral("delivered"), delivered}};
    // A failed write is only logged. Memory stays as it is, and the next save writes the full
    // state again.
    if (const auto written
        = AtomicFile::write(m_filePath, JsonCoding::pretty(root), AtomicFile::Privacy::Private,
                            AtomicFile::Links::WriteThrough);
        !written)
        qCWarning(lcApp, "Brimlet: the pending notifications could not be saved: %s",
                  qPrintable(written.error));
}

void NotificationCenter::deliverMissed()
{
    const QDateTime now = m_clock->now();
    QList<NotificationRequest> missed;
    for (const NotificationRequest &request : std::as_const(m_pending))
        if (request.trigger.fireDate <= now)
            missed.append(request);
    if (missed.isEmpty())
        return;
    // Oldest first, and equal dates keep their order, so the last insert for a thread below is its
    // latest request. With "a" at 9:00 and "b" at 10:00 in one thread, "b" is shown and "a" is
    // dropped.
    std::stable_sort(missed.begin(), missed.end(), [](const auto &a, const auto &b) {
        return a.trigger.fireDate < b.trigger.fireDate;
    });
    // Of a thread's missed requests only the latest is worth showing.
    QHash<QString, QString> latestOfThread;
    for (const NotificationRequest &request : std::as_const(missed))
        if (!request.content.threadIdentifier.isEmpty())
            latestOfThread.insert(request.content.threadIdentifier, request.identifier);
    QStringList missedIds;
    for (const NotificationRequest &request : std::as_const(missed))
        missedIds.append(request.identifier);
    // Must come before the deliveries: a backend that fails at once makes show() put the request
    // back in m_pending, and a removal afterwards would lose it.
    m_pending.removeIf(
        [&](const NotificationRequest &request) { return missedIds.contains(request.identifier); });
    for (NotificationRequest &request : missed) {
        const QString &thread = request.content.threadIdentifier;
        if (thread.isEmpty() || latestOfThread.value(thread) == request.identifier)
            deliver(std::move(request));
    }
    save(); // what is on its way stays in the file until the service answers
    Q_EMIT pendingChanged();
}

void NotificationCenter::fireDue()
{
    if (!m_started)
        return;
    const QDateTime now = m_clock->now();
    QList<NotificationRequest> due;
    // Due requests are only collected here, because deliver() can append to m_pending, which must
    // not change during removeIf().
    m_pending.removeIf([&](const NotificationRequest &request) {
        if (request.trigger.fireDate > now)
            return false;
        // After a failed attempt the fire date is already past, so the retry time is what holds
        // the request back.
        const auto retry = m_retryAt.constFind(request.identifier);
        if (retry != m_retryAt.cend() && *retry > now)
            return false;
        due.append(request);
        return true;
    });
    if (!due.isEmpty()) {
        for (NotificationRequest &request : due) {
            m_retryAt.remove(request.identifier);
            deliver(std::move(request));
        }
        save();
        Q_EMIT pendingChanged();
    }
    // Needed even when nothing was due: the timer may have woken early because of the LongestSleep
    // limit.
    armTimer();
}

void NotificationCenter::armTimer()
{
    m_timer.cancel();
    if (!m_started || m_pending.isEmpty())
        return;
    QDateTime next;
    for (const NotificationRequest &request : std::as_const(m_pending)) {
        QDateTime at = request.trigger.fireDate;
        // A request due at 9:00 with a retry time of 9:05 counts as 9:05.
        if (const auto retry = m_retryAt.constFind(request.identifier); retry != m_retryAt.cend())
            at = std::max(at, *retry);
        if (!next.isValid() || at < next)
            next = at;
    }
    // A time 3 seconds past gives -3000 and becomes 0, so it fires at once. A distant one is cut
    // to LongestSleep, after which fireDue() finds nothing and arms the timer again.
    const qint64 wait = std::clamp<qint64>(m_clock->now().msecsTo(next), 0,
                                           std::chrono::milliseconds(LongestSleep).count());
    m_timer = m_clock->schedule(std::chrono::milliseconds(wait), this, [this] { fireDue(); });
}

void NotificationCenter::deliver(NotificationRequest request)
{
    // Keys grow with each delivery, so the smallest is the oldest and the new entry is not the one
    // forgotten below.
    const quint64 key = m_nextShownKey++;
    m_shown.insert(key, {std::move(request), m_clock->now(), 0, false});
    while (m_shown.size() > MaxRememberedShown) {
        const QList<quint64> keys = m_shown.keys();
        m_shown.remove(*std::min_element(keys.cbegin(), keys.cend()));
    }
    // Not awaited: the coroutine carries on by itself when the backend answers. Saving the new
    // state is left to the callers.
    show(key);
}

QCoro::Task<> NotificationCenter::show(quint64 key)
{
    // A copy, since the entry may be erased during the wait.
    const NotificationRequest request = m_shown.value(key).request;
    const NotificationPresentation presentation
        = m_delegate ? m_delegate->willPresent(request) : NotificationPresentation {};

    NotificationBackend::Shown notification;
    notification.title = request.content.title;
    notification.body = request.content.body;
    // Both the request and the delegate have to want the sound.
    notification.sound = request.content.sound && presentation.sound;
    notification.actions.append(
        {NotificationResponse::DefaultActionIdentifier, QString::fromLatin1(DefaultActionTitle)});
    // An unknown or empty category just leaves the default action.
    if (const auto category = m_categories.constFind(request.content.categoryIdentifier);
        category != m_categories.cend())
        for (const NotificationAction &action : category->actions)
            notification.actions.append({action.identifier, action.title});

    QPointer<NotificationCenter> self(this);
    const NotificationBackend::ShowResult result = co_await m_backend->show(notification);
    if (!self)
        co_return;
    // Looked up again by key, as m_shown may have changed during the wait.
    const auto it = m_shown.find(key);
    if (it == m_shown.end()) { // forgotten meanwhile
        // With no entry left, a click on it could not be matched, so it is taken off the screen.
        if (result.id)
            m_backend->close(*result.id);
        co_return;
    }
    if (!result.id) {
        qCWarning(lcApp,
                  "Brimlet: the notification \"%s\" could not be shown (%s); trying again "
                  "later",
                  qPrintable(request.identifier), qPrintable(result.error));
        // Read before the erase, which makes the iterator invalid.
        const bool removed = it->removed;
        m_shown.erase(it);
        const bool replaced = std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const auto &p) {
            return p.identifier == request.identifier;
        });
        // A request removed during the wait must not come back, and one replaced by a newer add()
        // must not stand beside it under the same identifier.
        if (!removed && !replaced) {
            m_pending.append(request);
            // Without a retry time the past fire date would make armTimer() wait 0 and try again
            // without pause.
            m_retryAt.insert(request.identifier,
                             m_clock->now().addSecs(std::chrono::seconds(RetryInterval).count()));
            save();
            Q_EMIT pendingChanged();
            armTimer();
        }
        co_return;
    }
    // The removal was asked for before there was an id to close. No save is needed, as save()
    // already leaves removed entries out.
    if (it->removed) {
        m_shown.erase(it);
        m_backend->close(*result.id);
        co_return;
    }
    // From this save on, the file lists the notification as delivered rather than pending, so a
    // restart does not show it again.
    it->serviceId = *result.id;
    save();
    Q_EMIT delivered(request);
}

void NotificationCenter::onActionInvoked(uint serviceId, const QString &actionKey)
{
    const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                 [&](const Shown &shown) { return shown.serviceId == serviceId; });
    if (it == m_shown.end())
        return; // another program's notification, or one we no longer know
    // The request is copied and the entry erased before close(), so the closed signal that follows
    // finds nothing and onClosed() returns early.
    NotificationResponse response {it->request, actionKey};
    m_shown.erase(it);
    save();
    // Answered: it should not stay on screen even where the service keeps it.
    m_backend->close(serviceId);
    // Told last, when the state is saved and complete, so the delegate may add or remove requests
    // from here.
    if (m_delegate)
        m_delegate->didReceive(response, [] {});
}

void NotificationCenter::onClosed(uint serviceId)
{
    const auto it = std::find_if(m_shown.begin(), m_shown.end(),
                                 [&](const Shown &shown) { return shown.serviceId == serviceId; });
    if (it == m_shown.end())
        return;
    // A notification closed without a click is simply forgotten: the delegate hears nothing, and
    // it is not queued again.
    m_shown.erase(it);
    save();
}
