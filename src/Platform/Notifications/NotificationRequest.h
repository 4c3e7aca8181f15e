#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The records the notification centre works with: what a notification says, when it fires, the
// buttons a category adds, and the user's answer to one.

// Whether the user can be shown notifications. The desktop has no per-program switch: the answer
// is "allowed" while a notification service runs on the session bus and "denied" otherwise.
// `NotDetermined` and `AlertsOff` exist for callers that handle every case the program knows.
enum class NotificationAccessStatus { Allowed, NotDetermined, Denied, AlertsOff };

struct NotificationContent
{
    QString title;
    QString body;
    bool sound = false; // the desktop's default notification sound
    QString categoryIdentifier; // the buttons of that category; empty for none
    QVariantMap userInfo; // strings, integers and Booleans only (kept as JSON)
    // Requests of one thread that were all missed while the program was not running are
    // delivered as one: the latest of them. Empty: every missed request is delivered.
    QString threadIdentifier;

    friend bool operator==(const NotificationContent &, const NotificationContent &) = default;
};

// When a pending request fires: at one instant, kept in UTC so a change of time zone does not move
// it. The calendar form is a moment the caller has already resolved from its wall-clock time; the
// interval form counts from the moment it is made.
struct NotificationTrigger
{
    enum class Kind { Calendar, TimeInterval };
    Kind kind = Kind::Calendar;
    QDateTime fireDate; // UTC

    static NotificationTrigger calendar(const QDateTime &moment);
    static NotificationTrigger timeInterval(double seconds, const QDateTime &now);

    // Whether the fire date is one the centre's file can hold and read back (the years 1 to
    // 9999 of the ISO-8601 form).
    bool isStorable() const;

    friend bool operator==(const NotificationTrigger &, const NotificationTrigger &) = default;
};

struct NotificationRequest
{
    QString identifier;
    NotificationContent content;
    NotificationTrigger trigger;

    QJsonObject toJson() const;
    static std::optional<NotificationRequest> fromJson(const QJsonObject &object);

    friend bool operator==(const NotificationRequest &, const NotificationRequest &) = default;
};

// A notification the centre has shown and that the user has not yet closed or answered.
struct DeliveredNotification
{
    NotificationRequest request;
    QDateTime date;
};

struct NotificationAction
{
    enum Option { None = 0, AuthenticationRequired = 1, Destructive = 2 };
    QString identifier;
    QString title;
    int options = None; // kept for callers; the desktop's notifications have no such styles
};

struct NotificationCategory
{
    QString identifier;
    QList<NotificationAction> actions;
};

// The user clicked a notification (`DefaultActionIdentifier`) or one of its buttons.
struct NotificationResponse
{
    static inline const QString DefaultActionIdentifier = QStringLiteral("default");

    NotificationRequest request;
    QString actionIdentifier;
};

// How a notification shows while the program runs; every notification of the program asks for
// all three.
struct NotificationPresentation
{
    bool banner = true;
    bool list = true;
    bool sound = true;
};
