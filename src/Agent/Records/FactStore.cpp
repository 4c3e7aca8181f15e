#include "FactStore.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Storage/AppPaths.h"

#include <algorithm>
#include <cmath>

namespace {
FactStore *g_sharedOverride = nullptr;

// Swift-style shortest text of a double: always a decimal point ("0.0", "0.5", "-1e+16").
QString describe(double value)
{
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
    return JsonCoding::pretty(toJson());
}

Expected<FactStoreSnapshot, QString> FactStoreSnapshot::decode(const QByteArray &bytes)
{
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
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes)
        return;
    Expected<FactStoreSnapshot, QString> decoded = FactStoreSnapshot::decode(*bytes);
    if (!decoded) {
        m_file.markUnreadable(decoded.error());
        return;
    }
    m_facts = std::move(decoded).value().facts;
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
    static FactStore store;
    return store;
}

void FactStore::setShared(FactStore *store)
{
    g_sharedOverride = store;
}

AgentStoreLoadReport FactStore::loadReport() const
{
    return m_queue.sync([&] { return m_file.report(); });
}

QString FactStore::normalizedKey(const QString &text)
{
    QString key = UnicodeText::lower(UnicodeText::trimmed(text));
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key;
}

Expected<AgentFact, FactStoreError>
FactStore::remember(const QString &subject, const QString &predicate, const QString &value,
                    double confidence, AgentFactSource source,
                    const std::optional<QString> &rawUtterance, const QDateTime &now)
{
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
        QList<AgentFact> facts = m_facts;
        for (AgentFact &fact : facts) {
            if (!fact.isActive())
                continue;
            if (UnicodeText::nfc(normalizedKey(fact.subject)) != keyForm
                || UnicodeText::nfc(normalizedKey(fact.predicate)) != relationForm)
                continue;
            fact.validTo = now;
            fact.updatedAt = now;
        }
        AgentFact fact;
        fact.id = QUuid::createUuid();
        fact.subject = key;
        fact.predicate = relation;
        fact.value = trimmedValue;
        fact.confidence = std::clamp(confidence, 0.0, 1.0);
        fact.validFrom = now;
        fact.source = source;
        fact.rawUtterance = rawUtterance;
        fact.updatedAt = now;
        facts.append(fact);
        const Expected<void, QString> written = m_file.write(FactStoreSnapshot {facts}.encode());
        if (!written)
            return Unexpected(
                FactStoreError {FactStoreError::Kind::SaveFailed, 0, written.error()});
        m_facts = std::move(facts);
        return fact;
    });
}

QList<AgentFact> FactStore::listActive(double minConfidence, std::optional<int> limit) const
{
    QList<AgentFact> active = m_queue.sync([&] {
        QList<AgentFact> active;
        for (const AgentFact &fact : m_facts) {
            if (fact.isActive() && fact.confidence >= minConfidence)
                active.append(fact);
        }
        return active;
    });
    std::stable_sort(active.begin(), active.end(), [](const AgentFact &a, const AgentFact &b) {
        if (a.confidence != b.confidence)
            return a.confidence > b.confidence;
        return a.updatedAt > b.updatedAt;
    });
    if (limit)
        active = active.first(std::clamp<qsizetype>(*limit, 0, active.size()));
    return active;
}

QStringList FactStore::promptLines(int limit) const
{
    QStringList lines;
    for (const AgentFact &fact : listActive(MinimumConfidence, limit))
        lines.append(fact.subject + QLatin1Char(' ') + fact.predicate + QLatin1Char(' ')
                     + fact.value);
    return lines;
}
