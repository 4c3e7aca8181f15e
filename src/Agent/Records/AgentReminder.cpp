/*
 * Converts a reminder to JSON and back, and hashes it in step with its equality. A field added to
 * the struct has to be added to toJson(), write(), read() and qHash() alike. The first two must
 * yield the same form, and read() takes what either of them produced.
 */
#include "AgentReminder.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"

#include <QHashFunctions>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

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
    if (lastFiredAt)
        object.insert(QStringLiteral("lastFiredAt"), JsonCoding::iso8601(*lastFiredAt));
    return object;
}

void AgentReminder::write(JsonCoding::PrettyWriter &writer) const
{
    writer.beginObject();
    writer.key("advanceMinutes"_L1);
    // An empty list is still written, as an empty array, because read() requires the key.
    writer.beginArray();
    for (const qint64 minutes : advanceMinutes)
        writer.value(minutes);
    writer.endArray();
    writer.key("armed"_L1);
    writer.value(armed);
    writer.key("fireAt"_L1);
    writer.date(fireAt);
    writer.key("id"_L1);
    writer.uuid(id);
    // Absence is shown by leaving the key out, not by a null, just as toJson() does.
    if (lastFiredAt) {
        writer.key("lastFiredAt"_L1);
        writer.date(*lastFiredAt);
    }
    writer.key("taskId"_L1);
    writer.uuid(taskId);
    writer.endObject();
}

Expected<AgentReminder, QString> AgentReminder::fromJson(const QJsonObject &object)
{
    return read(AgentJsonReader(object));
}

Expected<AgentReminder, QString> AgentReminder::read(AgentJsonReader reader)
{
    AgentReminder reminder;
    // keys in stored (sorted) order, which is the order the reader finds them fastest
    reminder.advanceMinutes = reader.integerList("advanceMinutes"_L1);
    reminder.armed = reader.boolean("armed"_L1);
    reminder.fireAt = reader.date("fireAt"_L1);
    reminder.id = reader.uuid("id"_L1);
    reminder.lastFiredAt = reader.optionalDate("lastFiredAt"_L1);
    reminder.taskId = reader.uuid("taskId"_L1);
    // One check after the last field is enough for all of them; on failure the partly filled
    // reminder is dropped and only the error goes back.
    if (!reader.ok())
        return Unexpected(reader.error());
    return reminder;
}

size_t qHash(const AgentReminder &reminder, size_t seed)
{
    // The range hash depends on order, as list equality does: advance minutes 10, 60 and 60, 10
    // make unequal reminders.
    return qHashMulti(seed, reminder.id, reminder.taskId, reminder.fireAt,
                      qHashRange(reminder.advanceMinutes.begin(), reminder.advanceMinutes.end()),
                      reminder.armed, reminder.lastFiredAt.has_value(),
                      reminder.lastFiredAt.value_or(QDateTime()));
}
