/*
 * Maps the store's three record lists to one JSON object and back, and that object to bytes and
 * back. Decoding stops at the first list that returns an error, and unparsable bytes and a failed
 * list both reach the caller as the same kind of QString error.
 */
#include "AgentStoreSnapshot.h"

#include "Agent/AgentJsonReader.h"
#include "Platform/JsonCoding.h"

QJsonObject AgentStoreSnapshot::toJson() const
{
    return QJsonObject {
        {QStringLiteral("projects"), writeRecordList(projects)},
        {QStringLiteral("tasks"), writeRecordList(tasks)},
        {QStringLiteral("reminders"), writeRecordList(reminders)},
    };
}

Expected<AgentStoreSnapshot, QString> AgentStoreSnapshot::fromJson(const QJsonObject &object)
{
    AgentStoreSnapshot snapshot;
    // The keys must match those in toJson(). Each result is tested before value() is taken, and
    // the snapshot is filled only after all three lists have succeeded.
    auto projects = readRecordList<AgentProject>(object, QStringLiteral("projects"));
    if (!projects)
        return Unexpected(projects.error());
    auto tasks = readRecordList<AgentTask>(object, QStringLiteral("tasks"));
    if (!tasks)
        return Unexpected(tasks.error());
    auto reminders = readRecordList<AgentReminder>(object, QStringLiteral("reminders"));
    if (!reminders)
        return Unexpected(reminders.error());
    snapshot.projects = std::move(projects).value();
    snapshot.tasks = std::move(tasks).value();
    snapshot.reminders = std::move(reminders).value();
    return snapshot;
}

QByteArray AgentStoreSnapshot::encode() const
{
    return JsonCoding::pretty(toJson());
}

Expected<AgentStoreSnapshot, QString> AgentStoreSnapshot::decode(const QByteArray &bytes)
{
    QString error;
    const std::optional<QJsonObject> object = JsonCoding::parseObject(bytes, &error);
    if (!object)
        return Unexpected(error);
    return fromJson(*object);
}
