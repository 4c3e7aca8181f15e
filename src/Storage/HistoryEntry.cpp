/*
 * Makes history entries and converts them to and from JSON. Reading is lenient about what is
 * absent and strict about what is malformed: a missing or null id, date, source list or session
 * gets a default, while a value of the wrong kind rejects the whole entry. The widget is the
 * exception, as an unreadable one is dropped and the text kept. Question and answer have no
 * default.
 */
#include "HistoryEntry.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QJsonArray>

namespace {

// QJsonObject::value() gives an undefined value for a missing key, so a missing key and an
// explicit null are treated alike.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

HistoryEntry HistoryEntry::make(const QString &question, const QString &answer,
                                const QList<SourceLink> &sources,
                                const std::optional<QJsonObject> &widget, const QUuid &sessionId)
{
    // The values are matched by position. Question and answer have the same type, so swapping them
    // would still compile.
    return {
        QUuid::createUuid(), Clock::shared().now(), question, answer, sources, widget, sessionId};
}

QJsonObject HistoryEntry::toJson() const
{
    QJsonArray coded;
    for (const SourceLink &source : sources)
        coded.append(source.toJson());
    QJsonObject object {{QStringLiteral("id"), JsonCoding::uuidString(id)},
                        {QStringLiteral("date"), JsonCoding::toReferenceSeconds(date)},
                        {QStringLiteral("question"), question},
                        {QStringLiteral("answer"), answer},
                        {QStringLiteral("sources"), coded},
                        {QStringLiteral("sessionId"), JsonCoding::uuidString(sessionId)}};
    // The key is left out when there is no widget, rather than written as null.
    if (widget)
        object.insert(QStringLiteral("widget"), *widget);
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    HistoryEntry entry;

    const QJsonValue id = object.value(QStringLiteral("id"));
    if (isAbsent(id)) {
        // A fresh id differs at each reading until the entry is written back.
        entry.id = QUuid::createUuid();
    } else {
        // Text that is not a UUID rejects the entry instead of getting a new id, unlike a missing
        // one.
        const auto parsed = id.isString() ? JsonCoding::parseUuid(id.toString()) : std::nullopt;
        if (!parsed)
            return std::nullopt;
        entry.id = *parsed;
    }

    const QJsonValue date = object.value(QStringLiteral("date"));
    if (isAbsent(date)) {
        // The caller supplies the time, so entries read in one pass can share the same default
        // date.
        entry.date = now;
    } else {
        const auto parsed = JsonCoding::referenceDate(date);
        if (!parsed)
            return std::nullopt;
        entry.date = *parsed;
    }

    const QJsonValue question = object.value(QStringLiteral("question"));
    const QJsonValue answer = object.value(QStringLiteral("answer"));
    // Empty strings are accepted; a missing key, a null or a number is not.
    if (!question.isString() || !answer.isString())
        return std::nullopt;
    entry.question = question.toString();
    entry.answer = answer.toString();

    const QJsonValue sources = object.value(QStringLiteral("sources"));
    if (!isAbsent(sources)) {
        if (!sources.isArray())
            return std::nullopt;
        for (const QJsonValue &element : sources.toArray()) {
            const auto source = SourceLink::fromJson(element);
            // One bad element rejects the entry with all its sources: of three links with the
            // second unreadable, none is kept.
            if (!source)
                return std::nullopt;
            entry.sources.append(*source);
        }
    }

    if (object.contains(QStringLiteral("widget"))) {
        // Read and written back through the card model, so what is kept is exactly what a card
        // of this program writes.
        if (const auto card = WidgetCardModel::fromJson(object.value(QStringLiteral("widget"))))
            entry.widget = card->toJson();
    }

    const QJsonValue session = object.value(QStringLiteral("sessionId"));
    if (isAbsent(session)) {
        // Without a session the entry forms one of its own. This relies on the id having been
        // settled above, including a newly made one.
        entry.sessionId = entry.id;
    } else {
        const auto parsed
            = session.isString() ? JsonCoding::parseUuid(session.toString()) : std::nullopt;
        if (!parsed)
            return std::nullopt;
        entry.sessionId = *parsed;
    }
    return entry;
}
