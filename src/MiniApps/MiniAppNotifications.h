#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// Why a mini-app's notification was not posted; the text goes back to the page as it stands.
struct MiniAppNotificationError
{
    enum class Kind {
        Denied,
        AlertsDisabled,
        InvalidDelay, // the delay is not a finite number
        DelayTooLong, // past MiniAppNotifications::MaxDelaySeconds
        TooManyPending, // the app has MiniAppNotifications::MaxPendingPerApp waiting already
        PostFailed, // the centre refused the request
    };
    Kind kind = Kind::Denied;
    QString description() const;
    friend bool operator==(const MiniAppNotificationError &, const MiniAppNotificationError &)
        = default;
};

// The program's one way to the notification centre besides the reminder scheduler: posts and
// cancels the notifications mini-app pages ask for, answers whether notifications are allowed
// (the reminder scheduler, the tasks screen and the settings read it), opens the desktop's
// notification settings, and is the centre's delegate for the whole program: answers to reminder
// notifications go on to the reminder scheduler, answers to a page's notification end here.
//
// A page's notification ids are its own: each is kept under its app's id in the centre
// ("miniapp/<app id>/<id>"), so one app cannot replace or cancel another's notifications, nor the
// reminders'.
class MiniAppNotifications : public QObject, public NotificationCenterDelegate
{
    Q_OBJECT

public:
    using AccessStatus = NotificationAccessStatus;
    static inline const QString DefaultTitle = QStringLiteral("Brimlet");
    static inline const QString IdentifierPrefix = QStringLiteral("miniapp/");
    // What one app may have waiting in the centre, and how far ahead it may ask: a page cannot
    // fill the centre's file, nor ask for a moment the file cannot hold.
    static constexpr int MaxPendingPerApp = 64;
    static constexpr double MaxDelaySeconds = 365.0 * 24 * 60 * 60;

    static MiniAppNotifications &shared();

    // Whether it is the delegate of the program's current centre.
    bool didConfigure() const;
    // Becomes the delegate of the program's centre (once per centre).
    void installAsNotificationDelegate();

    QCoro::Task<AccessStatus> accessStatus();
    // `delaySeconds` absent or not above 0 fires after 0.15 s, up to 0.1 after 0.1 s; one past
    // a year is refused. An id that is empty after trimming gets a fresh one; the same id of the
    // same app replaces its pending notification, a new one past the app's limit is refused.
    QCoro::Task<std::optional<MiniAppNotificationError>> post(QString appId, QString title,
                                                              QString body, bool sound,
                                                              std::optional<double> delaySeconds,
                                                              std::optional<QString> id);
    void cancel(const QString &appId, const QString &id);
    // The centre's identifier of an app's notification.
    static QString identifier(const QString &appId, const QString &id);

    // The desktop's notification settings (GNOME, KDE or Xfce, whichever is installed).
    void openSystemNotificationSettings();
    // Tests see the programs asked for instead of starting them.
    std::function<bool(const QString &program, const QStringList &arguments)> launcher;

    NotificationPresentation willPresent(const NotificationRequest &request) override;
    void didReceive(const NotificationResponse &response,
                    std::function<void()> completion) override;

    // Whether an answer belongs to a reminder notification: its marker or its identifier.
    static bool isReminder(const NotificationRequest &request);

private:
    MiniAppNotifications() = default;
    NotificationCenter *center();

    QPointer<NotificationCenter> m_configuredFor;
};
