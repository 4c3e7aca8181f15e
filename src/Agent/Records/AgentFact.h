#pragma once

#include "Agent/Records/Expected.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

class AgentJsonReader;
namespace JsonCoding {
class PrettyWriter;
}

// How a fact was obtained: "explicit", "inferred" or "import". The program itself only makes
// explicit facts; the others are read from the file and written back unchanged.
enum class AgentFactSource { Explicit, Inferred, ImportSource };
inline constexpr std::array AgentFactSourceAllCases {
    AgentFactSource::Explicit, AgentFactSource::Inferred, AgentFactSource::ImportSource};
QString rawValue(AgentFactSource source);
std::optional<AgentFactSource> factSourceFromRawValue(const QString &raw);

// One remembered preference of the user, a subject-predicate-value statement ("work_hours" "is"
// "until 18:00"). Active while `validTo` is absent; a newer fact with the same subject and
// predicate retires it, and retired facts stay in the file as history.
struct AgentFact
{
    QUuid id;
    QString subject; // normalised key, e.g. "work_hours"
    QString predicate; // normalised the same way; may be empty
    QString value; // trimmed, case kept
    double confidence = 0;
    QDateTime validFrom;
    std::optional<QDateTime> validTo;
    AgentFactSource source = AgentFactSource::Explicit;
    std::optional<QString> rawUtterance;
    QDateTime updatedAt;

    bool isActive() const { return !validTo.has_value(); }

    // `validTo` and `rawUtterance` are left out when absent; everything else is required.
    QJsonObject toJson() const;
    static Expected<AgentFact, QString> fromJson(const QJsonObject &object);
    static Expected<AgentFact, QString> read(AgentJsonReader reader);
    // The same form as JsonCoding::pretty(toJson()) gives, written straight into `writer`.
    void write(JsonCoding::PrettyWriter &writer) const;

    friend bool operator==(const AgentFact &, const AgentFact &) = default;
};

size_t qHash(const AgentFact &fact, size_t seed = 0);

// Holds no pointer into itself: a list of thousands grows and closes gaps by moving bytes.
Q_DECLARE_TYPEINFO(AgentFact, Q_RELOCATABLE_TYPE);
