/*
 * Converts a remembered fact to and from its stored JSON. There are two ways out, toJson() through
 * an object and write() straight into a writer, and one way in, read(), so a new field has to be
 * added to all three. Reading fills every field first, with defaults where something is wrong, and
 * looks at the reader's error once at the end.
 */
#include "AgentFact.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"

#include <QHashFunctions>

using namespace Qt::Literals::StringLiterals;

namespace {
// Indexed by the number of the enumeration case, so the order has to stay that of AgentFactSource:
// Inferred is 1 and gives "inferred".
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
    if (validTo)
        object.insert(QStringLiteral("validTo"), JsonCoding::iso8601(*validTo));
    JsonCoding::insertIfPresent(object, QStringLiteral("rawUtterance"), rawUtterance);
    return object;
}

// The keys are written by hand in sorted order, which is the order QJsonObject keeps for toJson().
// A new key has to go in its sorted place or the two forms differ: "validTo" stands before "value"
// because "i" sorts before "u".
void AgentFact::write(JsonCoding::PrettyWriter &writer) const
{
    writer.beginObject();
    writer.key("confidence"_L1);
    writer.value(confidence);
    writer.key("id"_L1);
    writer.uuid(id);
    writer.key("predicate"_L1);
    writer.value(predicate);
    if (rawUtterance) {
        writer.key("rawUtterance"_L1);
        writer.value(*rawUtterance);
    }
    writer.key("source"_L1);
    writer.value(QStringView(FactSourceRawValues.at(size_t(source))));
    writer.key("subject"_L1);
    writer.value(subject);
    writer.key("updatedAt"_L1);
    writer.date(updatedAt);
    writer.key("validFrom"_L1);
    writer.date(validFrom);
    if (validTo) {
        writer.key("validTo"_L1);
        writer.date(*validTo);
    }
    writer.key("value"_L1);
    writer.value(value);
    writer.endObject();
}

Expected<AgentFact, QString> AgentFact::fromJson(const QJsonObject &object)
{
    // The reader cannot be copied; this temporary is built directly as the parameter of read().
    return read(AgentJsonReader(object));
}

Expected<AgentFact, QString> AgentFact::read(AgentJsonReader reader)
{
    // a fact with several problems is named by the first in this order
    AgentFact fact;
    fact.id = reader.uuid("id"_L1);
    fact.subject = reader.string("subject"_L1);
    fact.predicate = reader.string("predicate"_L1);
    fact.value = reader.string("value"_L1);
    fact.confidence = reader.number("confidence"_L1);
    fact.validFrom = reader.date("validFrom"_L1);
    fact.validTo = reader.optionalDate("validTo"_L1);
    // The fallback only fills the field. A missing source also records an error, so a fact with
    // the fallback in place of a missing source is not returned.
    fact.source = reader.rawValue("source"_L1, factSourceFromRawValue, AgentFactSource::Explicit);
    fact.rawUtterance = reader.optionalString("rawUtterance"_L1);
    fact.updatedAt = reader.date("updatedAt"_L1);
    if (!reader.ok())
        return Unexpected(reader.error());
    return fact;
}

// Takes in the fields equality compares, the optional ones together with whether they are present.
size_t qHash(const AgentFact &fact, size_t seed)
{
    return qHashMulti(seed, fact.id, fact.subject, fact.predicate, fact.value, fact.confidence,
                      fact.validFrom, fact.validTo.has_value(), fact.validTo.value_or(QDateTime()),
                      int(fact.source), fact.rawUtterance.has_value(),
                      fact.rawUtterance.value_or(QString()), fact.updatedAt);
}
