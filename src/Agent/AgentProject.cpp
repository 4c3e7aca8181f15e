/*
 * Converts a project to and from a JSON object under the same keys, and hashes it. Reading runs
 * every field through one AgentJsonReader and asks for its state once at the end, so a caller gets
 * either a project whose fields all read or the reader's error, never a half-filled project.
 */
#include "AgentProject.h"

#include "Agent/AgentJsonReader.h"
#include "Platform/JsonCoding.h"

QJsonObject AgentProject::toJson() const
{
    QJsonObject object {
        {QStringLiteral("id"), JsonCoding::uuidString(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("archived"), archived},
    };
    JsonCoding::insertIfPresent(object, QStringLiteral("icon"), icon);
    return object;
}

Expected<AgentProject, QString> AgentProject::fromJson(const QJsonObject &object)
{
    AgentJsonReader reader(object);
    AgentProject project;
    project.id = reader.uuid(QStringLiteral("id"));
    project.name = reader.string(QStringLiteral("name"));
    project.icon = reader.optionalString(QStringLiteral("icon"));
    project.sortOrder = reader.integer(QStringLiteral("sortOrder"));
    project.archived = reader.boolean(QStringLiteral("archived"));
    if (!reader.ok())
        return Unexpected(reader.error());
    return project;
}

size_t qHash(const AgentProject &project, size_t seed)
{
    // has_value() is hashed beside the text because value_or() turns a missing icon into an empty
    // string, which alone would hash like an icon that is present but empty.
    return qHashMulti(seed, project.id, project.name, project.icon.has_value(),
                      project.icon.value_or(QString()), project.sortOrder, project.archived);
}
