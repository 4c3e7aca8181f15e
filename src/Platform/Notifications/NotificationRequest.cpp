/*
 * Makes triggers and turns requests into JSON records and back. Both trigger factories reduce
 * their input to one UTC instant, so a record holds that instant and a kind but not the original
 * interval. toJson leaves out an empty category, thread or userInfo, and fromJson reads a missing
 * one as empty, so the two must change together.
 */
#include "NotificationRequest.h"

#include "Platform/Files/JsonCoding.h"

#include <QJsonValue>
#include <QTimeZone>

namespace {

// Both words are written into records and compared on reading: after a change to one, fromJson
// rejects the records saved with the old word.
constexpr auto CalendarKind = QLatin1StringView("calendar");
constexpr auto IntervalKind = QLatin1StringView("timeInterval");

} // namespace

NotificationTrigger NotificationTrigger::calendar(const QDateTime &moment)
{
    return {Kind::Calendar, moment.toUTC()};
}

NotificationTrigger NotificationTrigger::timeInterval(double seconds, const QDateTime &now)
{
    // The cast drops fractions of a millisecond: 1.5 s adds 1500 ms, 0.0004 s adds nothing.
    return {Kind::TimeInterval, now.toUTC().addMSecs(qint64(seconds * 1000.0))};
}

bool NotificationTrigger::isStorable() const
{
    if (!fireDate.isValid())
        return false;
    // The year is taken in UTC because toJson writes the date in UTC: 23:30 on 31 December 9999 at
    // UTC-1 is already the year 10000 and is refused.
    const int year = fireDate.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

QJsonObject NotificationRequest::toJson() const
{
    QJsonObject trig {
        {QStringLiteral("kind"),
         trigger.kind == NotificationTrigger::Kind::Calendar ? CalendarKind : IntervalKind},
        {QStringLiteral("fireDate"), trigger.fireDate.toUTC().toString(Qt::ISODateWithMs)}};
    QJsonObject object {{QStringLiteral("identifier"), identifier},
                        {QStringLiteral("title"), content.title},
                        {QStringLiteral("body"), content.body},
                        {QStringLiteral("sound"), content.sound},
                        {QStringLiteral("trigger"), trig}};
    if (!content.categoryIdentifier.isEmpty())
        object.insert(QStringLiteral("categoryIdentifier"), content.categoryIdentifier);
    if (!content.threadIdentifier.isEmpty())
        object.insert(QStringLiteral("threadIdentifier"), content.threadIdentifier);
    if (!content.userInfo.isEmpty())
        object.insert(QStringLiteral("userInfo"), QJsonObject::fromVariantMap(content.userInfo));
    return object;
}

std::optional<NotificationRequest> NotificationRequest::fromJson(const QJsonObject &object)
{
    const QJsonValue id = object.value(QStringLiteral("identifier"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue body = object.value(QStringLiteral("body"));
    const QJsonObject trig = object.value(QStringLiteral("trigger")).toObject();
    const QString kind = trig.value(QStringLiteral("kind")).toString();
    const auto fireDate
        = JsonCoding::parseIso8601(trig.value(QStringLiteral("fireDate")).toString());
    // Title and body may be empty strings but must be present. A missing trigger reads as an empty
    // object, whose empty kind fails here.
    if (!id.isString() || id.toString().isEmpty() || !title.isString() || !body.isString()
        || !fireDate || (kind != CalendarKind && kind != IntervalKind))
        return std::nullopt;
    const QJsonValue userInfo = object.value(QStringLiteral("userInfo"));
    // A missing userInfo is what toJson leaves for an empty map; a value of another type, null
    // included, rejects the whole record.
    if (!userInfo.isUndefined() && !userInfo.isObject())
        return std::nullopt;

    NotificationRequest request;
    request.identifier = id.toString();
    request.content.title = title.toString();
    request.content.body = body.toString();
    // A missing or non-Boolean value reads as false and does not reject the record.
    request.content.sound = object.value(QStringLiteral("sound")).toBool();
    request.content.categoryIdentifier
        = object.value(QStringLiteral("categoryIdentifier")).toString();
    request.content.threadIdentifier = object.value(QStringLiteral("threadIdentifier")).toString();
    request.content.userInfo = userInfo.toObject().toVariantMap();
    request.trigger.kind = kind == CalendarKind ? NotificationTrigger::Kind::Calendar
                                                : NotificationTrigger::Kind::TimeInterval;
    request.trigger.fireDate = fireDate->toUTC();
    return request;
}
