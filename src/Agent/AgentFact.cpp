/*
 * Turns a fact into JSON and back, and hashes it. Reading goes through one AgentJsonReader that
 * remembers its first error, so the fields are read in a row and checked once at the end. The
 * source travels as text from a table indexed by the enum's number, which ties the order of that
 * table to the enum.
 */
#include "AgentFact.h"

#include "Agent/AgentJsonReader.h"
#include "Platform/JsonCoding.h"

#include <QHashFunctions>

namespace {
// Indexed by the enum's numeric value in rawValue(), so a new source needs its text at the
// matching position. A value beyond the table makes at() throw.
constexpr std::array FactSourceRawValues {u"explicit", u"inferred", u"import"};
} // namespace

QString rawValue(AgentFactSource source)
{
    return QStringView(FactSourceRawValues.at(size_t(source))).toString();
}

std::optional<AgentFactSource> factSourceFromRawValue(const QString &raw)
{
    return enumFromRawValue<AgentFactSource>(raw, FactSourceRawValues);
}

QJsonObject AgentFact::toJson() const
{
    QJsonObject object {
        {QStringLiteral("id"), JsonCoding::uuidString(id)},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("predicate"), predicate},
        {QStringLiteral("value"), value},
        {QStringLiteral("confidence"), confidence},
        {QStringLiteral("validFrom"), JsonCoding::iso8601(validFrom)},
        {QStringLiteral("source"), rawValue(source)},
        {QStringLiteral("updatedAt"), JsonCoding::iso8601(updatedAt)},
    };
    // An open-ended fact leaves the key out, and optionalDate() reads a missing key back as no
    // value.
    if (validTo)
        object.insert(QStringLiteral("validTo"), JsonCoding::iso8601(*validTo));
    JsonCoding::insertIfPresent(object, QStringLiteral("rawUtterance"), rawUtterance);
    return object;
}

Expected<AgentFact, QString> AgentFact::fromJson(const QJsonObject &object)
{
    AgentJsonReader reader(object);
    AgentFact fact;
    fact.id = reader.uuid(QStringLiteral("id"));
    fact.subject = reader.string(QStringLiteral("subject"));
    fact.predicate = reader.string(QStringLiteral("predicate"));
    fact.value = reader.string(QStringLiteral("value"));
    fact.confidence = reader.number(QStringLiteral("confidence"));
    fact.validFrom = reader.date(QStringLiteral("validFrom"));
    fact.validTo = reader.optionalDate(QStringLiteral("validTo"));
    fact.source = reader.rawValue(QStringLiteral("source"), factSourceFromRawValue,
                                  AgentFactSource::Explicit);
    fact.rawUtterance = reader.optionalString(QStringLiteral("rawUtterance"));
    fact.updatedAt = reader.date(QStringLiteral("updatedAt"));
    // A failed read still returns a default and lets the later reads go on, so this check must
    // come before the fact is handed out.
    if (!reader.ok())
        return Unexpected(reader.error());
    return fact;
}

// Each optional is hashed as a flag plus a value, so a missing utterance (false, empty text) feeds
// different input from one that is present but empty (true, empty text).
size_t qHash(const AgentFact &fact, size_t seed)
{
    return qHashMulti(seed, fact.id, fact.subject, fact.predicate, fact.value, fact.confidence,
                      fact.validFrom, fact.validTo.has_value(), fact.validTo.value_or(QDateTime()),
                      int(fact.source), fact.rawUtterance.has_value(),
                      fact.rawUtterance.value_or(QString()), fact.updatedAt);
}
