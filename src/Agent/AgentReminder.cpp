/*
 * Converts a reminder to and from a JSON object and hashes it. Identifiers and dates pass through
 * JsonCoding on the way out and through AgentJsonReader on the way in. The reader is checked once,
 * after the last field, so one failed read discards the whole reminder and returns the reader's
 * error.
 */
#include "AgentReminder.h"

#include "Agent/AgentJsonReader.h"
#include "Platform/JsonCoding.h"

#include <QHashFunctions>
#include <QJsonArray>

QJsonObject AgentReminder::toJson() const
{
    QJsonArray minutes;
    for (const qint64 m : advanceMinutes)
        minutes.append(m);
    QJsonObject object {
        {QStringLiteral("id"), JsonCoding::uuidString(id)},
        {QStringLiteral("taskId"), JsonCoding::uuidString(taskId)},
        {QStringLiteral("fireAt"), JsonCoding::iso8601(fireAt)},
        {QStringLiteral("advanceMinutes"), minutes},
        {QStringLiteral("armed"), armed},
    };
    // The key is left out when the reminder has never fired; fromJson() reads it back with
    // optionalDate().
    if (lastFiredAt)
        object.insert(QStringLiteral("lastFiredAt"), JsonCoding::iso8601(*lastFiredAt));
    return object;
}

Expected<AgentReminder, QString> AgentReminder::fromJson(const QJsonObject &object)
{
    AgentJsonReader reader(object);
    AgentReminder reminder;
    reminder.id = reader.uuid(QStringLiteral("id"));
    reminder.taskId = reader.uuid(QStringLiteral("taskId"));
    reminder.fireAt = reader.date(QStringLiteral("fireAt"));
    reminder.advanceMinutes = reader.integerList(QStringLiteral("advanceMinutes"));
    reminder.armed = reader.boolean(QStringLiteral("armed"));
    reminder.lastFiredAt = reader.optionalDate(QStringLiteral("lastFiredAt"));
    if (!reader.ok())
        return Unexpected(reader.error());
    return reminder;
}

size_t qHash(const AgentReminder &reminder, size_t seed)
{
    // The minutes are folded in list order, so {5, 10} and {10, 5} count as different values.
    // has_value() separates a missing lastFiredAt from the default QDateTime that stands in for
    // it.
    return qHashMulti(seed, reminder.id, reminder.taskId, reminder.fireAt,
                      qHashRange(reminder.advanceMinutes.begin(), reminder.advanceMinutes.end()),
                      reminder.armed, reminder.lastFiredAt.has_value(),
                      reminder.lastFiredAt.value_or(QDateTime()));
}
