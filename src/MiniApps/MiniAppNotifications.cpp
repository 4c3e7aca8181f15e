/*
 * Checks a page's notification request in a fixed order, first the delay, then permission, then
 * the app's room in the centre, and stops at the first failure with the error for the page.
 * Posting and status queries reach the centre through one accessor that first makes this object
 * its delegate, so answers also arrive after the centre has been exchanged. Posting, cancelling
 * and the count of waiting notifications share one identifier format and must change together.
 * Answers to reminders are queued to the scheduler; others are completed on the spot.
 */
#include "MiniAppNotifications.h"

#include "Agent/Reminders/ReminderScheduler.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <cmath>

namespace {

constexpr double DefaultDelaySeconds = 0.15;
constexpr double ShortestDelaySeconds = 0.1;

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// Whether the app may add `identifier`: it replaces one of the app's pending notifications, or
// the app has fewer than its limit waiting.
bool hasRoomFor(const NotificationCenter &center, const QString &appId, const QString &identifier)
{
    // An empty id leaves the prefix with its closing slash, so "miniapp/a/" does not count the
    // entries of an app called "ab".
    const QString ownPrefix = MiniAppNotifications::identifier(appId, QString());
    int pending = 0;
    for (const NotificationRequest &request : center.pendingRequests()) {
        // A replacement adds no entry, so it is allowed even at the limit. The loop cannot stop
        // once the limit is reached, because the match may come later in the list.
        if (request.identifier == identifier)
            return true;
        if (request.identifier.startsWith(ownPrefix))
            ++pending;
    }
    return pending < MiniAppNotifications::MaxPendingPerApp;
}

} // namespace

// The year and the 64 are written out in the texts, so they have to be changed along with
// MaxDelaySeconds and MaxPendingPerApp.
QString MiniAppNotificationError::description() const
{
    switch (kind) {
    case Kind::Denied:
        return QStringLiteral("Notification permission denied. Enable Brimlet in system settings → "
                              "Notifications.");
    case Kind::AlertsDisabled:
        return QStringLiteral("Notifications are on, but alerts are disabled for Brimlet. Turn on "
                              "banners in system settings → Notifications → Brimlet.");
    case Kind::InvalidDelay:
        return QStringLiteral("The notification delay is not a number.");
    case Kind::DelayTooLong:
        return QStringLiteral("The notification delay is longer than a year (31,536,000 "
                              "seconds).");
    case Kind::TooManyPending:
        return QStringLiteral("This app already has 64 notifications waiting; cancel one before "
                              "adding another.");
    case Kind::PostFailed:
        return QStringLiteral("The notification could not be scheduled.");
    }
    return {};
}

MiniAppNotifications &MiniAppNotifications::shared()
{
    static MiniAppNotifications notifications;
    return notifications;
}

NotificationCenter *MiniAppNotifications::center()
{
    installAsNotificationDelegate();
    return NotificationCenter::current();
}

bool MiniAppNotifications::didConfigure() const
{
    // Without the first test, two null pointers would compare equal and the object would count as
    // configured with no centre at all.
    return m_configuredFor && m_configuredFor == NotificationCenter::current();
}

void MiniAppNotifications::installAsNotificationDelegate()
{
    if (didConfigure())
        return;
    NotificationCenter *c = NotificationCenter::current();
    if (!c)
        return; // no centre yet: the next call installs it
    // The QPointer turns null when the centre is destroyed, so a later centre is seen as new and
    // gets the delegate too.
    m_configuredFor = c;
    c->setDelegate(this);
}

QCoro::Task<MiniAppNotifications::AccessStatus> MiniAppNotifications::accessStatus()
{
    // With no centre the answer is Denied, the same as when the user refused.
    NotificationCenter *c = center();
    if (!c)
        co_return AccessStatus::Denied;
    co_return co_await c->accessStatus();
}

QString MiniAppNotifications::identifier(const QString &appId, const QString &id)
{
    // Only the app id is trimmed here; post and cancel trim the notification id before they call,
    // so " news " and "news" name the same entry.
    return IdentifierPrefix + appId.trimmed() + QLatin1Char('/') + id;
}

// The texts are taken by value because the coroutine suspends, and references to the caller's
// strings could be dangling when it resumes.
QCoro::Task<std::optional<MiniAppNotificationError>>
MiniAppNotifications::post(QString appId, QString title, QString body, bool sound,
                           std::optional<double> delaySeconds, std::optional<QString> id)
{
    using Error = MiniAppNotificationError;
    // This comes before the length test because a comparison with NaN is false and would let it
    // through. Negative infinity is refused here as well, while finite negative delays are
    // accepted.
    if (delaySeconds && !std::isfinite(*delaySeconds))
        co_return Error {Error::Kind::InvalidDelay};
    if (delaySeconds && *delaySeconds > MaxDelaySeconds)
        co_return Error {Error::Kind::DelayTooLong};
    // The centre can be destroyed while the coroutine waits, so the pointer is tested again after
    // each wait that is followed by another use of it.
    QPointer<NotificationCenter> c = center();
    if (!c)
        co_return Error {Error::Kind::Denied};
    AccessStatus status = co_await c->accessStatus();
    if (!c)
        co_return Error {Error::Kind::Denied};
    if (status == AccessStatus::Denied)
        co_return Error {Error::Kind::Denied};
    if (status == AccessStatus::NotDetermined) {
        const bool granted = co_await c->requestAuthorization();
        if (!c || !granted)
            co_return Error {Error::Kind::Denied};
        // The status is read again after the grant, since permission may be given while alerts are
        // off, which the test below reports as its own error.
        status = co_await c->accessStatus();
        if (!c)
            co_return Error {Error::Kind::Denied};
    }
    if (status == AccessStatus::AlertsOff)
        co_return Error {Error::Kind::AlertsDisabled};

    NotificationRequest request;
    request.content.title = title.isEmpty() ? DefaultTitle : title;
    request.content.body = body;
    request.content.sound = sound;
    const QString ownId = id ? trimmedText(*id) : QString();
    request.identifier = identifier(
        appId,
        ownId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : ownId);
    // An absent delay, 0 and -3 all become 0.15 s, 0.05 becomes 0.1 s, and 0.12 stays as it is.
    double delay = delaySeconds.value_or(0);
    if (delay <= 0)
        delay = DefaultDelaySeconds;
    else if (delay <= ShortestDelaySeconds)
        delay = ShortestDelaySeconds;
    // The time is read after the permission steps, so a delay of 10 s counts from here and not
    // from the moment the page asked.
    request.trigger = NotificationTrigger::timeInterval(delay, Clock::shared().now());
    // The check needs the finished identifier to recognise a replacement: with 64 waiting, a known
    // id passes and a new one is refused.
    if (!hasRoomFor(*c, appId, request.identifier))
        co_return Error {Error::Kind::TooManyPending};
    const bool added = co_await c->add(std::move(request));
    if (!added)
        co_return Error {Error::Kind::PostFailed};
    co_return std::nullopt;
}

void MiniAppNotifications::cancel(const QString &appId, const QString &id)
{
    // An id that is blank after trimming cancels nothing; post never stores one under a blank id.
    const QString trimmed = id.trimmed();
    NotificationCenter *c = NotificationCenter::current();
    if (trimmed.isEmpty() || !c)
        return;
    const QString full = identifier(appId, trimmed);
    // The notification may be waiting or already shown, so it is removed from both lists.
    c->removePendingRequests({full});
    c->removeDeliveredNotifications({full});
}

void MiniAppNotifications::openSystemNotificationSettings()
{
    const QList<std::pair<QString, QStringList>> candidates {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_notifications")}},
        {QStringLiteral("xfce4-notifyd-config"), {}}};
    // The first program that starts ends the search. One that is not installed or fails to start
    // leads to the next, and if none starts nothing happens.
    for (const auto &[program, arguments] : candidates) {
        if (launcher) {
            // The result stands for a successful start, so a launcher that returns false is asked
            // for the next candidate.
            if (launcher(program, arguments))
                return;
            continue;
        }
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return;
    }
}

NotificationPresentation MiniAppNotifications::willPresent(const NotificationRequest &)
{
    // The answer is the same for every request, reminders included.
    return {true, true, true};
}

bool MiniAppNotifications::isReminder(const NotificationRequest &request)
{
    // The marker is the key stored as its own value, and it must really be a string: a value that
    // merely converts to one is not accepted. Either the marker or the identifier prefix is
    // enough.
    const QVariant marker = request.content.userInfo.value(ReminderScheduler::MarkerKey);
    return (marker.typeId() == QMetaType::QString
            && marker.toString() == ReminderScheduler::MarkerKey)
        || request.identifier.startsWith(ReminderScheduler::IdentifierPrefix);
}

void MiniAppNotifications::didReceive(const NotificationResponse &response,
                                      std::function<void()> completion)
{
    if (!isReminder(response.request)) {
        completion(); // a click on a page's notification changes nothing in the program
        return;
    }
    // Answers may come from outside the event loop's turn; the scheduler runs on the next one.
    QMetaObject::invokeMethod(
        this,
        [response, completion = std::move(completion)] {
            // The response was captured by copy because the caller's reference may be gone when
            // the queued call runs. The completion follows the scheduler's handling, so it is
            // called once on either path.
            ReminderScheduler::shared().handleNotificationResponse(response);
            completion();
        },
        Qt::QueuedConnection);
}
