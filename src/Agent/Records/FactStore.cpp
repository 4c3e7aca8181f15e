/*
 * Keeps the facts the agent remembers in memory and in one JSON file, which is written again after
 * each remembered fact. The constructor loads the file; after that, methods reach the file and the
 * list through the store's queue, so a reader sees a change either whole or not at all. remember()
 * does not overwrite a fact: it closes the active ones with the same subject and predicate and
 * appends a new one. Listing and prompt lines work on copies of the active facts.
 */
#include "FactStore.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Storage/AppPaths.h"

#include <algorithm>
#include <cmath>

namespace {
// Not owned: setShared() only stores the pointer, so the store must live until it is replaced or
// reset to null.
FactStore *g_sharedOverride = nullptr;

// Swift-style shortest text of a double: always a decimal point ("0.0", "0.5", "-1e+16").
QString describe(double value)
{
    // NaN and the infinities are handled first, because a text such as "inf" has neither a point
    // nor an "e" and would get ".0" added below.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    QString text = NumberFormat::shortest(value);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

QJsonObject FactStoreSnapshot::toJson() const
{
    return QJsonObject {{QStringLiteral("facts"), writeRecordList(facts)}};
}

Expected<FactStoreSnapshot, QString> FactStoreSnapshot::fromJson(const QJsonObject &object)
{
    auto facts = readRecordList<AgentFact>(object, QStringLiteral("facts"));
    if (!facts)
        return Unexpected(facts.error());
    return FactStoreSnapshot {std::move(facts).value()};
}

QByteArray FactStoreSnapshot::encode() const
{
    JsonCoding::PrettyWriter writer;
    writer.beginObject();
    writer.key(QLatin1StringView("facts"));
    writer.beginArray();
    for (const AgentFact &fact : facts)
        fact.write(writer);
    writer.endArray();
    writer.endObject();
    return writer.take();
}

// Tries the direct scan first and falls back to a JSON tree when it gives no shape. Lists other
// than facts are skipped, and the encodings are handed over only when the scan succeeds.
Expected<FactStoreSnapshot, QString> FactStoreSnapshot::decode(const QByteArray &bytes,
                                                               QList<QByteArray> *encodings)
{
    // the program's own files read without a JSON tree, as the task store's do
    RecordListReader<AgentFact> facts;
    QList<QByteArray> found;
    QString problem;
    auto read = [&](const QString &list, qsizetype index, const JsonRecords::Record &record,
                    QByteArrayView recordBytes) {
        if (list != u"facts")
            return true;
        if (!facts.read(index, record, problem)) {
            problem.prepend(list);
            return false;
        }
        if (encodings)
            found.append(QByteArray::fromRawData(recordBytes.data(), recordBytes.size()));
        return true;
    };
    if (const std::optional<JsonRecords::Shape> shape = JsonRecords::parseWithBytes(bytes, read)) {
        if (!shape->lists.contains(QStringLiteral("facts")))
            return Unexpected(QStringLiteral("facts is missing or not a list"));
        if (!problem.isEmpty())
            return Unexpected(problem);
        if (encodings)
            *encodings = std::move(found);
        return FactStoreSnapshot {std::move(facts.records)};
    }
    QString error;
    const std::optional<QJsonObject> object = JsonCoding::parseObject(bytes, &error);
    if (!object)
        return Unexpected(error);
    return fromJson(*object);
}

QString FactStoreError::description() const
{
    switch (kind) {
    case Kind::ConfidenceTooLow:
        return QStringLiteral("Confidence too low: ") + describe(confidence);
    case Kind::EmptySubjectOrValue:
        return QStringLiteral("Subject and value are required");
    case Kind::SaveFailed:
        return QStringLiteral("Could not save: ") + reason;
    }
    return {};
}

FactStore::FactStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? defaultFilePath() : filePath)
    , m_file(m_filePath)
    , m_queue(QStringLiteral("app.brimlet.fact-store"))
{
    // The file and the list are used without the queue here, since no other thread can know the
    // store before its constructor ends.
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes)
        return;
    QList<QByteArray> encodings;
    Expected<FactStoreSnapshot, QString> decoded = FactStoreSnapshot::decode(*bytes, &encodings);
    if (!decoded) {
        // The store goes on with no facts, and the file is marked so that the original is moved
        // aside before the first write.
        m_file.markUnreadable(decoded.error());
        return;
    }
    // The file is not brought to the program's form at start: the bytes of its facts are what
    // a save would write only when the file is in that form.
    if (m_file.isAsWritten() || decoded->encode() == *bytes)
        m_readBytes = *bytes;
    else
        encodings.clear();
    // This comes last because it moves the facts out of decoded, which the comparison above still
    // needs.
    m_facts = StoredRecordList<AgentFact>(std::move(decoded).value().facts, std::move(encodings));
}

FactStore::~FactStore() = default;

QString FactStore::defaultFilePath()
{
    return AppPaths::agentDirectory() + QStringLiteral("/facts.json");
}

FactStore &FactStore::shared()
{
    if (g_sharedOverride)
        return *g_sharedOverride;
    // Built on the first call that finds no override, so a store set beforehand keeps the default
    // file from being opened by this method.
    static FactStore store;
    return store;
}

void FactStore::setShared(FactStore *store)
{
    g_sharedOverride = store;
}

AgentStoreLoadReport FactStore::loadReport() const
{
    // Goes through the queue because a write may change the report, for example when it moves an
    // unreadable file aside.
    return m_queue.sync([&] { return m_file.report(); });
}

QString FactStore::normalizedKey(const QString &text)
{
    // "  Favourite Colour " becomes "favourite_colour". Only the plain space is replaced, one for
    // one, so two spaces inside give two underscores.
    QString key = UnicodeText::lower(UnicodeText::trimmed(text));
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key;
}

Expected<AgentFact, FactStoreError>
FactStore::remember(const QString &subject, const QString &predicate, const QString &value,
                    double confidence, AgentFactSource source,
                    const std::optional<QString> &rawUtterance, const QDateTime &now)
{
    // The input is checked on the caller's thread, so a rejected fact neither waits for the queue
    // nor touches the file. An empty predicate is accepted.
    const QString key = normalizedKey(subject);
    const QString relation = normalizedKey(predicate);
    const QString trimmedValue = UnicodeText::trimmed(value);
    if (key.isEmpty() || trimmedValue.isEmpty())
        return Unexpected(FactStoreError {FactStoreError::Kind::EmptySubjectOrValue, 0, {}});
    if (!(confidence >= MinimumConfidence)) // NaN is too low as well
        return Unexpected(FactStoreError {FactStoreError::Kind::ConfidenceTooLow, confidence, {}});

    // stored keys may have been written in another normalisation form
    const QString keyForm = UnicodeText::nfc(key);
    const QString relationForm = UnicodeText::nfc(relation);
    return m_queue.sync([&]() -> Expected<AgentFact, FactStoreError> {
        for (qsizetype index = 0; index < m_facts.size(); ++index) {
            const AgentFact &stored = m_facts.at(index);
            // Facts already closed keep their old validTo. The loop has no early exit, so if
            // several active facts match, each of them is closed.
            if (!stored.isActive())
                continue;
            if (UnicodeText::nfc(normalizedKey(stored.subject)) != keyForm
                || UnicodeText::nfc(normalizedKey(stored.predicate)) != relationForm)
                continue;
            // Changed as a copy and put back through replace(), so that the list knows which
            // record needs new bytes and can undo the change.
            AgentFact retired = stored;
            retired.validTo = now;
            retired.updatedAt = now;
            m_facts.replace(index, std::move(retired));
        }
        AgentFact fact;
        fact.id = QUuid::createUuid();
        fact.subject = key;
        fact.predicate = relation;
        fact.value = trimmedValue;
        // A confidence of 1.4 is stored as 1.0. NaN cannot get here, as it was turned away above.
        fact.confidence = std::clamp(confidence, 0.0, 1.0);
        fact.validFrom = now;
        fact.source = source;
        fact.rawUtterance = rawUtterance;
        fact.updatedAt = now;
        m_facts.append(fact);
        const Expected<void, QString> written
            = m_file.write({{QLatin1StringView("facts"), m_facts.encoded()}});
        if (!written) {
            // Takes back the closed facts together with the new one, so memory again matches the
            // file, which a failed write leaves as it was. commit() comes only after the write has
            // succeeded.
            m_facts.rollback();
            return Unexpected(
                FactStoreError {FactStoreError::Kind::SaveFailed, 0, written.error()});
        }
        m_facts.commit();
        return fact;
    });
}

QList<AgentFact> FactStore::listActive(double minConfidence, std::optional<int> limit) const
{
    // Only the copying runs on the queue; sorting is done on the caller's thread and does not hold
    // up other operations.
    QList<AgentFact> active = m_queue.sync([&] {
        QList<AgentFact> active;
        for (const AgentFact &fact : m_facts.records()) {
            if (fact.isActive() && fact.confidence >= minConfidence)
                active.append(fact);
        }
        return active;
    });
    // Most confident first, then most recently updated. The stable sort leaves full ties in the
    // order the facts were stored.
    std::stable_sort(active.begin(), active.end(), [](const AgentFact &a, const AgentFact &b) {
        if (a.confidence != b.confidence)
            return a.confidence > b.confidence;
        return a.updatedAt > b.updatedAt;
    });
    // Cut after sorting, so the best facts remain. first() needs a count within the list: with 3
    // facts, a limit of 5 becomes 3 and -1 becomes 0.
    if (limit)
        active = active.first(std::clamp<qsizetype>(*limit, 0, active.size()));
    return active;
}

QStringList FactStore::promptLines(int limit) const
{
    QStringList lines;
    // Gives lines such as "user favourite_colour dark blue". Normalised subjects and predicates
    // hold no plain spaces, so what follows the second space is the value.
    for (const AgentFact &fact : listActive(MinimumConfidence, limit))
        lines.append(fact.subject + QLatin1Char(' ') + fact.predicate + QLatin1Char(' ')
                     + fact.value);
    return lines;
}
