/*
 * Turns a project into JSON and back, and hashes it. Saving has two routes that must agree:
 * toJson() builds an object, while write() emits the same keys directly. Loading has one, as
 * fromJson() only wraps its object in a reader for read().
 */
#include "AgentProject.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"

using namespace Qt::Literals::StringLiterals;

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

void AgentProject::write(JsonCoding::PrettyWriter &writer) const
{
    writer.beginObject();
    // QJsonObject sorts its keys by itself, but here the order of the calls is the order in the
    // output, so a new key must go in at its sorted place.
    writer.key("archived"_L1);
    writer.value(archived);
    if (icon) {
        writer.key("icon"_L1);
        writer.value(*icon);
    }
    writer.key("id"_L1);
    writer.uuid(id);
    writer.key("name"_L1);
    writer.value(name);
    writer.key("sortOrder"_L1);
    writer.value(sortOrder);
    writer.endObject();
}

Expected<AgentProject, QString> AgentProject::fromJson(const QJsonObject &object)
{
    return read(AgentJsonReader(object));
}

Expected<AgentProject, QString> AgentProject::read(AgentJsonReader reader)
{
    AgentProject project;
    // keys in stored (sorted) order, which is the order the reader finds them fastest
    project.archived = reader.boolean("archived"_L1);
    project.icon = reader.optionalString("icon"_L1);
    project.id = reader.uuid("id"_L1);
    project.name = reader.string("name"_L1);
    project.sortOrder = reader.integer("sortOrder"_L1);
    if (!reader.ok())
        return Unexpected(reader.error());
    return project;
}

size_t qHash(const AgentProject &project, size_t seed)
{
    // Hashing has_value() as well keeps a missing icon apart from an empty one, which operator==
    // treats as different.
    return qHashMulti(seed, project.id, project.name, project.icon.has_value(),
                      project.icon.value_or(QString()), project.sortOrder, project.archived);
}
