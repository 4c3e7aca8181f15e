#pragma once

#include "Agent/Records/AgentFact.h"
#include "Agent/Records/AgentStoreFile.h"
#include "Agent/Records/AgentStoreQueue.h"
#include "Agent/Records/Expected.h"
#include "Agent/Records/StoredRecordList.h"

#include <QObject>
#include <QStringList>
#include <optional>

// The whole content of "facts.json": every fact in the order it was remembered, active and
// retired alike.
struct FactStoreSnapshot
{
    QList<AgentFact> facts;

    QJsonObject toJson() const;
    // All or nothing: one fact that does not read makes the whole object unreadable.
    static Expected<FactStoreSnapshot, QString> fromJson(const QJsonObject &object);

    // The file's bytes: pretty-printed with sorted keys (JsonCoding::pretty of toJson()).
    QByteArray encode() const;
    // With `encodings`, the bytes each fact takes in `bytes` as well, when found (see
    // AgentStoreSnapshot::decode).
    static Expected<FactStoreSnapshot, QString> decode(const QByteArray &bytes,
                                                       QList<QByteArray> *encodings = nullptr);
};

// Why remember() stored nothing; the description goes to the model as the tool's error text.
struct FactStoreError
{
    enum class Kind {
        ConfidenceTooLow,
        EmptySubjectOrValue,
        SaveFailed, // the fact was undone because the file could not be written
    };
    Kind kind = Kind::EmptySubjectOrValue;
    double confidence = 0; // the confidence the caller passed, for ConfidenceTooLow
    QString reason; // why the file could not be written, for SaveFailed

    // "Confidence too low: 0.5" (shortest form, at least one decimal),
    // "Subject and value are required" or "Could not save: " and the reason.
    QString description() const;
    friend bool operator==(const FactStoreError &, const FactStoreError &) = default;
};

// The agent's memory of lasting user preferences, kept in "facts.json" beside the task store.
// Like the task store it may be called from any thread: every operation runs on the store's own
// serial queue, "app.brimlet.fact-store", while the caller waits, so a remember() (retiring,
// appending and writing) is atomic with respect to the others. Facts are never deleted; a
// retired fact keeps its end date.
//
// Write-through: remember() returns only after the file holds the new fact. When the file cannot
// be written nothing is retired or added and it fails with FactStoreError::SaveFailed.
//
// Like the task store it changes in place and writes the facts that did not change as they
// stand (see StoredRecordList). The file is read once at creation and written only by
// remember(). A file that does not read
// as a whole (one fact that does not read is enough) leaves the store empty, and is kept aside
// before remember() replaces it.
class FactStore : public QObject
{
    Q_OBJECT

public:
    static constexpr double MinimumConfidence = 0.7;

    // An empty `filePath` means "facts.json" in AppPaths::agentDirectory().
    explicit FactStore(const QString &filePath = QString(), QObject *parent = nullptr);
    ~FactStore() override;

    static QString defaultFilePath();
    static FactStore &shared();
    static void setShared(FactStore *store); // nullptr restores the default store

    QString filePath() const { return m_filePath; }
    AgentStoreLoadReport loadReport() const;

    // Trims, lower-cases (full Unicode) and turns every space into "_": "  Work Hours " ->
    // "work_hours".
    static QString normalizedKey(const QString &text);

    // Stores a new active fact at `now` and retires every active fact with the same normalised
    // subject and predicate. The confidence must be at least MinimumConfidence (it is stored
    // clamped to 0...1); subject and value must not be empty.
    Expected<AgentFact, FactStoreError> remember(const QString &subject, const QString &predicate,
                                                 const QString &value, double confidence,
                                                 AgentFactSource source,
                                                 const std::optional<QString> &rawUtterance,
                                                 const QDateTime &now);
    // The active facts with at least `minConfidence`, most trusted first, then most recently
    // updated; at most `limit` of them when given.
    QList<AgentFact> listActive(double minConfidence,
                                std::optional<int> limit = std::nullopt) const;
    // "subject predicate value", one line per active fact, for the model's system prompt.
    QStringList promptLines(int limit) const;

private:
    const QString m_filePath;
    AgentStoreFile m_file; // used on m_queue only, after the constructor
    QByteArray m_readBytes; // the file as read, when the bytes of its facts are kept
    StoredRecordList<AgentFact> m_facts; // likewise
    mutable AgentStoreQueue m_queue; // last: stopped before the content goes
};
