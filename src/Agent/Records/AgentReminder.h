#pragma once

#include "Agent/Records/Expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QUuid>
#include <optional>

class AgentJsonReader;
namespace JsonCoding {
class PrettyWriter;
}

// The reminder of one task: a notification at `fireAt` and one more at each advance offset
// before it, while `armed`. A disarmed reminder stays in the store.
struct AgentReminder
{
    QUuid id;
    QUuid taskId;
    QDateTime fireAt;
    QList<qint64> advanceMinutes;
    bool armed = false;
    std::optional<QDateTime> lastFiredAt; // when a notification of it last went out

    // `lastFiredAt` is left out when absent; every other key is required when reading.
    QJsonObject toJson() const;
    static Expected<AgentReminder, QString> fromJson(const QJsonObject &object);
    static Expected<AgentReminder, QString> read(AgentJsonReader reader);
    // The same form as JsonCoding::pretty(toJson()) gives, written straight into `writer`.
    void write(JsonCoding::PrettyWriter &writer) const;

    friend bool operator==(const AgentReminder &, const AgentReminder &) = default;
};

size_t qHash(const AgentReminder &reminder, size_t seed = 0);

// Holds no pointer into itself: a list of thousands grows and closes gaps by moving bytes.
Q_DECLARE_TYPEINFO(AgentReminder, Q_RELOCATABLE_TYPE);
