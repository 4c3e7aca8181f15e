/*
 * Turns one status value into the text, symbol and button of the section, and gets that value from
 * asynchronous reads. Coming on screen starts refresh(), which the timer helper repeats; press()
 * does its own read, acts on it and reads again after asking for permission. Both store what they
 * learn through setStatus(), whose signals make the view fetch the derived strings again, and end
 * with answered() if the model still exists. The busy flag covers a press from start to end and
 * takes precedence in the button's title.
 */
#include "NotificationsSettingsSectionModel.h"

#include "Agent/Views/NotificationAccess.h"

#include <QPointer>

NotificationsSettingsSectionModel::NotificationsSettingsSectionModel(NotificationAccess *access,
                                                                     QObject *parent)
    : QObject(parent)
    , m_access(access)
{
}

QString NotificationsSettingsSectionModel::headline() const
{
    // There is no default label, so the compiler can warn when a status is added without a text;
    // the empty string below covers a value outside the enum.
    switch (m_status) {
    case Status::Allowed:
        return QStringLiteral("Notifications allowed");
    case Status::NotDetermined:
        return QStringLiteral("Notifications not enabled yet");
    case Status::Denied:
        return QStringLiteral("Notifications can\u2019t be shown");
    case Status::AlertsOff:
        return QStringLiteral("Banners are off for Brimlet");
    }
    return {};
}

QString NotificationsSettingsSectionModel::symbol() const
{
    switch (m_status) {
    case Status::Allowed:
        return QStringLiteral("checkmark.circle.fill");
    case Status::NotDetermined:
        return QStringLiteral("bell.badge");
    case Status::Denied:
    case Status::AlertsOff:
        return QStringLiteral("bell.slash.fill");
    }
    return {};
}

QString NotificationsSettingsSectionModel::hint() const
{
    switch (m_status) {
    case Status::Allowed:
        return QStringLiteral("Mini-apps can show alerts (timers, reminders).");
    case Status::NotDetermined:
        return QStringLiteral("If you skipped the permission dialog, tap Enable Notifications.");
    case Status::Denied:
        // On the desktop nobody refuses a permission: "denied" means no notification service
        // answers on the session bus.
        return QStringLiteral(
            "No notification service answers on the session bus, so reminders and mini-app "
            "alerts can\u2019t appear. Start your desktop\u2019s notification service, or open "
            "system settings.");
    case Status::AlertsOff:
        return QStringLiteral("Permission is on, but banners are disabled. Turn them on in system "
                              "settings \u2192 Notifications \u2192 Brimlet.");
    }
    return {};
}

QString NotificationsSettingsSectionModel::buttonTitle() const
{
    // Busy wins over the status, so a timed read that lands during a press leaves the title as it
    // is.
    if (m_busy)
        return QStringLiteral("Opening\u2026");
    return m_status == Status::NotDetermined ? QStringLiteral("Enable Notifications")
                                             : QStringLiteral("Open system settings");
}

void NotificationsSettingsSectionModel::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
    // The title depends on the status as well as on the busy flag, so both setters announce it.
    Q_EMIT buttonTitleChanged();
}

void NotificationsSettingsSectionModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    Q_EMIT buttonTitleChanged();
}

void NotificationsSettingsSectionModel::setOnScreen(bool onScreen)
{
    // On a change to on screen, the helper calls refresh() before it returns, so a read has
    // already begun when onScreenChanged goes out.
    if (m_shown.setOnScreen(onScreen))
        Q_EMIT onScreenChanged();
}

void NotificationsSettingsSectionModel::refresh()
{
    // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, while captures would die with this temporary lambda at the first suspension.
    [](QPointer<NotificationsSettingsSectionModel> self) -> QCoro::Task<> {
        // With no access object the answer comes without suspending, so answered() is emitted
        // before refresh() returns.
        if (!self->m_access) {
            self->setStatus(Status::Denied);
            Q_EMIT self->answered();
            co_return;
        }
        const Status status = co_await self->m_access->accessStatus();
        // The section can be destroyed while the read is pending; the QPointer is then null and
        // nothing of it may be touched.
        if (!self)
            co_return;
        self->setStatus(status);
        Q_EMIT self->answered();
    }(this);
}

void NotificationsSettingsSectionModel::press()
{
    // A second press while the first still waits is dropped, so permission is not asked twice at
    // once.
    if (m_busy)
        return;
    setBusy(true);
    // Runs to the end even if the section goes away meanwhile; the result is the last word until
    // the next read.
    [](QPointer<NotificationsSettingsSectionModel> self) -> QCoro::Task<> {
        // This raw pointer is used again after each wait, so the access object must outlive a
        // running press.
        NotificationAccess *access = self->m_access;
        Status result = Status::Denied;
        if (access) {
            result = co_await access->accessStatus();
            if (!self)
                co_return;
            switch (result) {
            case Status::Denied:
            case Status::AlertsOff:
                // The result stays as read before the settings opened; what the user changes there
                // shows with a later refresh.
                access->openSystemNotificationSettings();
                break;
            case Status::NotDetermined:
                co_await access->requestAuthorization();
                if (!self)
                    co_return;
                // The outcome of the request is taken from a fresh read, not from the request
                // itself.
                result = co_await access->accessStatus();
                if (!self)
                    co_return;
                break;
            case Status::Allowed:
                break;
            }
        }
        // The status is set while still busy, so the title goes from "Opening…" straight to the
        // new one without showing the old one between.
        self->setStatus(result);
        self->setBusy(false);
        Q_EMIT self->answered();
    }(this);
}
