#pragma once

#include "Agent/AgentFact.h"
#include "Agent/AgentJsonReader.h"
#include "Agent/AgentStoreFile.h"
#include "Agent/Expected.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <optional>

// The whole content of "facts.json": every fact in the order it was remembered, active and
// retired alike.
struct FactStoreSnapshot
{
    QList<AgentFact> facts;

    QJsonObject toJson() const;
    struct Decoded
    {
        QList<AgentFact> facts;
        AgentDecodeIssues issues;
    };
    static Decoded fromJson(const QJsonObject &object);
};

// Why remember() stored nothing; the description goes to the model as the tool's error text.
struct FactStoreError
{
    enum class Kind { ConfidenceTooLow, EmptySubjectOrValue };
    Kind kind = Kind::EmptySubjectOrValue;
    double confidence = 0; // the confidence the caller passed, for ConfidenceTooLow

    // "Confidence too low: 0.5" (shortest form, at least one decimal) or
    // "Subject and value are required".
    QString description() const;
    friend bool operator==(const FactStoreError &, const FactStoreError &) = default;
};

// The agent's memory of lasting user preferences, kept in "facts.json" beside the task store.
// Like the task store it may be called from any thread: calls are serialised, a remember()
// (retiring and appending) is atomic with respect to the others, and the file is written on the
// store's own thread, "app.brimlet.fact-store" (flush() waits for it). Facts are never deleted;
// a retired fact keeps its end date.
//
// The file is read once at creation and written only by remember(). A file that does not read
// completely keeps the facts that did read, and is kept aside before remember() replaces it.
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
    // Waits until the file holds every fact remembered so far.
    void flush();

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
    void persist(); // with m_mutex held

    const QString m_filePath;
    mutable QMutex m_mutex; // guards m_facts
    QList<AgentFact> m_facts;
    AgentStoreFile m_file; // last: destroyed (and flushed) first
};
