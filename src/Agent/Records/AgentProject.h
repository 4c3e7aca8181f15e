#pragma once

#include "Agent/Records/Expected.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

class AgentJsonReader;
namespace JsonCoding {
class PrettyWriter;
}

// A life area that groups tasks ("Home", "Work", "Shopping", …). Identity in lists is `id`;
// equality covers every field.
struct AgentProject
{
    QUuid id;
    QString name;
    std::optional<QString> icon; // name of the icon shown with the project
    qint64 sortOrder = 0; // lists are sorted by it, ascending
    bool archived = false; // left out of ordinary lists

    // {"archived", "icon"?, "id", "name", "sortOrder"}; `icon` is left out when absent.
    QJsonObject toJson() const;
    // Every key but `icon` is required.
    static Expected<AgentProject, QString> fromJson(const QJsonObject &object);
    static Expected<AgentProject, QString> read(AgentJsonReader reader);
    // The same form as JsonCoding::pretty(toJson()) gives, written straight into `writer`.
    void write(JsonCoding::PrettyWriter &writer) const;

    friend bool operator==(const AgentProject &, const AgentProject &) = default;
};

size_t qHash(const AgentProject &project, size_t seed = 0);

// Holds no pointer into itself: a list of thousands grows and closes gaps by moving bytes.
Q_DECLARE_TYPEINFO(AgentProject, Q_RELOCATABLE_TYPE);
