#pragma once

// What the personal agent's tests share: stores in a folder of the test's own, a fixed clock and
// calendar, a reminder scheduler that only records (and keeps the store's reminders like the real
// one), and a model that plays scripted turns.

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/FactStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Tools/AgentToolContext.h"
#include "FakeAgentServices.h"
#include "FakeClock.h"
#include "LLM/LLMProvider.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/Defaults.h"
#include "Platform/Files/JsonCoding.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

namespace AgentTest {

// QCoro::waitFor needs a default-constructible result; Expected has none.
template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    const auto wait = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    QCoro::waitFor(wait());
    return std::move(*result);
}

inline QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// Berlin, weeks from Monday, English names.
inline AgentCalendar calendar(const QLocale &locale
                              = QLocale(QLocale::English, QLocale::UnitedKingdom))
{
    return AgentCalendar::make(berlin(), locale);
}

// A wall-clock time in Berlin.
inline QDateTime local(const QString &isoLocal)
{
    QDateTime moment = QDateTime::fromString(isoLocal, Qt::ISODate);
    moment.setTimeZone(berlin());
    return moment;
}

using ::FakeReminders;

// One scripted model turn: text, tool calls and the stop reason, or a failure.
struct Turn
{
    QString text;
    QList<LLMToolCall> calls;
    std::optional<QString> stopReason = QStringLiteral("end_turn");
    std::optional<LLMError> error;

    static Turn reply(const QString &text) { return {text, {}, QStringLiteral("end_turn"), {}}; }
    static Turn tools(const QList<LLMToolCall> &calls, const QString &text = {},
                      const QString &stop = QStringLiteral("tool_use"))
    {
        return {text, calls, stop, {}};
    }
    static Turn failure(const LLMError &error) { return {{}, {}, std::nullopt, error}; }
};

inline LLMToolCall call(const QString &name, const QString &inputJSON = QStringLiteral("{}"))
{
    static int counter = 0;
    return {QStringLiteral("toolu_%1").arg(++counter), name, inputJSON};
}

// Plays its turns in order (an empty reply once they run out) and keeps every request.
class ScriptedProvider : public LLMProvider
{
public:
    QList<Turn> turns;
    QList<ChatRequest> requests;

protected:
    QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest request, CancelToken) override
    {
        requests.append(request);
        const Turn turn = turns.isEmpty() ? Turn::reply(QString()) : turns.takeFirst();
        if (turn.error) {
            co_yield ChatEvent::failed(*turn.error);
            co_return;
        }
        if (!turn.text.isEmpty())
            co_yield ChatEvent::textDelta(turn.text);
        for (const LLMToolCall &toolCall : turn.calls)
            co_yield ChatEvent::toolUse(toolCall);
        co_yield ChatEvent::turnFinished(turn.stopReason);
        co_yield ChatEvent::done();
    }
};

// A store file holding exactly these projects (and tasks), for states the store's own operations
// do not make, such as archived projects.
inline void writeStoreFile(const QString &path, const QList<AgentProject> &projects,
                           const QList<AgentTask> &tasks = {})
{
    AgentStoreSnapshot snapshot;
    snapshot.projects = projects;
    snapshot.tasks = tasks;
    AtomicFile::write(path, JsonCoding::pretty(snapshot.toJson()));
}

// Fresh stores and draft in a temporary folder, the fake clock at Monday 2026-03-02 10:00
// in Berlin, the agent switched on.
class Fixture
{
public:
    explicit Fixture(const std::function<void(const QString &storePath)> &prepareStore = {})
        : clock(local(QStringLiteral("2026-03-02T10:00:00")))
    {
        const QString storePath = dir.filePath(QStringLiteral("store.json"));
        if (prepareStore)
            prepareStore(storePath);
        store = std::make_unique<TaskStore>(storePath);
        facts = std::make_unique<FactStore>(dir.filePath(QStringLiteral("facts.json")));
        reminders = std::make_unique<FakeReminders>(store.get());
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        Defaults::setShared(defaults.get());
    }
    ~Fixture() { Defaults::setShared(nullptr); }

    AgentToolContext context()
    {
        return AgentToolContext {&draft, store.get(), facts.get(), reminders.get(), calendar()};
    }

    QUuid project(const QString &name) const
    {
        for (const AgentProject &p : store->listProjects(true)) {
            if (p.name == name)
                return p.id;
        }
        return {};
    }

    AgentTask addTask(const QString &title, const std::optional<QDateTime> &due = std::nullopt,
                      const QString &projectName = QStringLiteral("Home"))
    {
        return *store->createTask(project(projectName), title, std::nullopt, due);
    }

    AgentReminder addReminder(const AgentTask &task, const QDateTime &fireAt, bool armed = true)
    {
        return *store->upsertReminder(
            AgentReminder {QUuid::createUuid(), task.id, fireAt, {15}, armed, std::nullopt});
    }

    TaskProposal proposal(const QString &title, const std::optional<QDateTime> &due = std::nullopt,
                          bool remind = false)
    {
        return TaskProposal {
            QUuid::createUuid(), title, project(QStringLiteral("Home")), due, false, remind, {15},
            std::nullopt,        false};
    }

    QTemporaryDir dir;
    ScopedFakeClock clock;
    std::unique_ptr<TaskStore> store;
    std::unique_ptr<FactStore> facts;
    std::unique_ptr<FakeReminders> reminders;
    std::unique_ptr<Defaults> defaults;
    ProposalDraftStore draft;
};

} // namespace AgentTest
