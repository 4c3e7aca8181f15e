// The personal agent's local core: the date phrase resolver runs on every captured task, and the
// task store rewrites its whole file after every change while the caller waits. The agent's
// own work around a model round (reading the reply, running the tool, appending its result)
// and the calendar's month query run on the main thread.
#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/FactStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Tools/AgentToolDispatcher.h"
#include "BenchMain.h"
#include "LLM/LLMProvider.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int TasksInStore = 10000;
constexpr int LargestStore = 100000;

const QStringList &mixedPhrases()
{
    static const QStringList phrases {
        QStringLiteral("завтра в 10 позвонить маме"),
        QStringLiteral("buy milk tomorrow"),
        QStringLiteral("call mom at 9"),
        QStringLiteral("сегодня в 18:30 спортзал"),
        QStringLiteral("в пятницу сдать отчёт"),
        QStringLiteral("next tuesday standup at 10:30"),
        QStringLiteral("через 2 часа проверить духовку"),
        QStringLiteral("stretch in 15 min"),
        QStringLiteral("12.03 отчёт"),
        QStringLiteral("в 25 встреча"),
        QStringLiteral("Послезавтра в 9:15 созвон с дизайнером по новому релизу"),
        QStringLiteral("water the plants"),
        QStringLiteral("this Friday prepare the slides for the quarterly meeting"),
        QStringLiteral("купить молоко, хлеб и сыр"),
        QStringLiteral("следующий понедельник в 8 утра пробежка"),
        QStringLiteral("remind me in 45 minutes to take the laundry out"),
        QStringLiteral("today at 23:59 submit the form"),
        QStringLiteral("в субботу в 12 обед с коллегами в офисе"),
        QStringLiteral("day after tomorrow at 7"),
        QStringLiteral("read a chapter of the book before bed"),
    };
    return phrases;
}

// One captured task's date phrase, on the main thread, while the capture sheet shows what it
// read: a small share of a frame, 10 µs.
constexpr double PhraseBudgetMs = 0.01;

void resolveMixedPhrases(benchmark::State &state)
{
    const QStringList &phrases = mixedPhrases();
    const QTimeZone zone("Europe/Moscow");
    const QDateTime now
        = QDateTime::fromString(QStringLiteral("2026-03-03T12:00:27Z"), Qt::ISODate);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TemporalResolver::resolve(phrases[i++ % phrases.size()], now, zone));
    state.SetItemsProcessed(state.iterations());
    compareWith(state, "a phrase's budget", PhraseBudgetMs);
    targetRatio(state, 1);
}
BENCHMARK(resolveMixedPhrases)->Unit(benchmark::kMicrosecond);

// A store file with `count` open tasks spread over the three seed projects, every second one
// dated in March 2026; with `reminders`, every tenth has an armed reminder an hour before.
QString writeLargeStore(const QTemporaryDir &dir, int count = TasksInStore, bool reminders = false)
{
    AgentStoreSnapshot snapshot;
    for (size_t i = 0; i < TaskStore::SeedProjects.size(); ++i) {
        snapshot.projects.append(
            {QUuid::createUuid(), QStringView(TaskStore::SeedProjects[i].name).toString(),
             QStringView(TaskStore::SeedProjects[i].icon).toString(), qint64(i), false});
    }
    const QDateTime created
        = QDateTime::fromString(QStringLiteral("2026-03-01T08:00:00Z"), Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        AgentTask task;
        task.id = QUuid::createUuid();
        task.projectId = snapshot.projects[i % snapshot.projects.size()].id;
        task.title = QStringLiteral("Task number %1 with a title of ordinary length").arg(i);
        task.notes
            = i % 3 == 0 ? std::optional(QStringLiteral("Some notes for this task")) : std::nullopt;
        task.createdAt = created.addSecs(i);
        task.updatedAt = task.createdAt;
        task.dueAt = i % 2 == 0 ? std::optional(created.addDays(i % 30)) : std::nullopt;
        task.source = AgentTaskSource::Text;
        task.rawUtterance = QStringLiteral("завтра в 10 задача %1").arg(i);
        task.sortOrder = i / 3;
        snapshot.tasks.append(task);
        if (reminders && task.dueAt && i % 10 == 0)
            snapshot.reminders.append({QUuid::createUuid(),
                                       task.id,
                                       task.dueAt->addSecs(-3600),
                                       {15},
                                       true,
                                       std::nullopt});
    }
    const QString path = dir.filePath(QStringLiteral("store.json"));
    AtomicFile::write(path, JsonCoding::pretty(snapshot.toJson()));
    return path;
}

// One change until the call returns, which is when the file holds it, beside replacing the same
// file with bytes ready to write (AtomicFile::write: temporary file, flushed to disk, renamed).
// The two alternate, so that both meet the same disk. The store holds state.range(0) tasks.
void saveStore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLargeStore(dir, int(state.range(0)));
    const QString other = dir.filePath(QStringLiteral("same-bytes.json"));
    TaskStore store(path);
    const QUuid id = store.listTasks().first().id;
    const QByteArray bytes = AtomicFile::read(path).bytes;
    bool done = false;
    double writeOnlyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        AtomicFile::write(other, bytes);
        writeOnlyMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        done = !done;
        if (!store.setTaskStatus(id, done ? AgentTaskStatus::Done : AgentTaskStatus::Open))
            state.SkipWithError("the change was not saved");
    }
    compareWith(state, "writing the same file", writeOnlyMs / double(state.iterations()));
    targetRatio(state, 1.3);
}
BENCHMARK(saveStore)
    ->Arg(TasksInStore)
    ->Arg(LargestStore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Start-up with a store of state.range(0) tasks: read, decode, seed, and the start-up write
// where the file is not in the program's own form — with a second argument of 0 it is (the
// usual start: checked, not written again), with 1 it is written compactly by someone else
// (read and written anew at every start) — beside reading and parsing the same file as plain
// JSON, the two alternating.
void openStore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLargeStore(dir, int(state.range(0)));
    const bool foreign = state.range(1) == 1;
    const QByteArray compact
        = JsonCoding::compact(*JsonCoding::parseObject(AtomicFile::read(path).bytes));
    // the file as the program leaves it (checked once and stamped), as at every usual start
    TaskStore(path).loadReport();
    double parseOnlyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (foreign)
            AtomicFile::write(path, compact);
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(QJsonDocument::fromJson(AtomicFile::read(path).bytes));
        parseOnlyMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        auto store = std::make_unique<TaskStore>(path);
        // open and ready for its first call (listing the tasks is the tasks screen's part)
        if (store->loadReport().status != AgentStoreLoadReport::Status::Loaded)
            state.SkipWithError("the store did not load its file");
        state.PauseTiming(); // closing the store is not part of opening it
        store.reset();
        state.ResumeTiming();
    }
    compareWith(state, "parsing the same file", parseOnlyMs / double(state.iterations()));
    // the usual start; a file of someone else's form is written anew as well, which the parse
    // alone does not pay
    if (state.range(1) == 0)
        targetRatio(state, 0.5);
}
BENCHMARK(openStore)
    ->ArgsProduct({{TasksInStore, LargestStore}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A model that answers every request at once with one list_calendar call, as a streamed reply
// would arrive: text, the tool call, the turn's end.
class ToolCallingModel : public LLMProvider
{
protected:
    QCoro::AsyncGenerator<ChatEvent> startStream(ChatRequest, CancelToken) override
    {
        co_yield ChatEvent::textDelta(QStringLiteral("Смотрю календарь."));
        co_yield ChatEvent::toolUse({QStringLiteral("toolu_1"), QStringLiteral("list_calendar"),
                                     QStringLiteral(R"({"week_offset":0})")});
        co_yield ChatEvent::turnFinished(QStringLiteral("tool_use"));
        co_yield ChatEvent::done();
    }
};

class NoReminders : public ReminderArming
{
public:
    QCoro::Task<Expected<AgentReminder, ReminderSchedulerError>> arm(QUuid, QDateTime,
                                                                     QList<qint64>) override
    {
        co_return Unexpected(ReminderSchedulerError::permissionDenied());
    }
    QCoro::Task<Expected<void, ReminderSchedulerError>> disarm(QUuid) override
    {
        co_return Expected<void, ReminderSchedulerError>();
    }
    QCoro::Task<> syncAfterTaskMutation(QUuid) override { co_return; }
};

QCoro::Task<> toolRound(LLMProvider &model, QList<ChatMessage> &conversation,
                        AgentToolContext context, QSet<QString> allowlist)
{
    ChatRequest request;
    request.messages = conversation;
    const ChatReply reply = co_await LLMProvider::collect(model.stream(request));
    conversation.append(ChatMessage::assistant(reply.text, reply.toolCalls));
    for (const LLMToolCall &call : reply.toolCalls) {
        const AgentToolDispatcher::Outcome outcome
            = co_await AgentToolDispatcher::execute(call, allowlist, context);
        conversation.append(ChatMessage::toolResult(call.id, outcome.resultJSON, outcome.isError));
    }
}

// One round of the tool loop without the network: the model's reply with a tool call is read,
// the dispatcher answers list_calendar for this week from the store, and the result is appended
// to the conversation. The store holds state.range(0) tasks.
void toolRoundWithoutNetwork(benchmark::State &state)
{
    QTemporaryDir dir;
    TaskStore store(writeLargeStore(dir, int(state.range(0)), true));
    FactStore facts(dir.filePath(QStringLiteral("facts.json")));
    ProposalDraftStore draft;
    NoReminders reminders;
    const AgentToolContext context {
        &draft, &store, &facts, &reminders,
        AgentCalendar::make(QTimeZone("Europe/Moscow"), QLocale(QLocale::Russian))};
    ToolCallingModel model;
    const QSet<QString> allowlist {QStringLiteral("list_calendar")};
    for (auto _ : state) {
        QList<ChatMessage> conversation {ChatMessage::user(QStringLiteral("что у меня на неделе"))};
        QCoro::waitFor(toolRound(model, conversation, context, allowlist));
        benchmark::DoNotOptimize(conversation.last().text.size());
    }
    compareWithFrame(state);
}
BENCHMARK(toolRoundWithoutNetwork)->Arg(100)->Arg(TasksInStore)->Unit(benchmark::kMicrosecond);

// The calendar island's month view over the whole store: the month's entries, due dates and
// reminders.
void monthQueryOver10000Tasks(benchmark::State &state)
{
    QTemporaryDir dir;
    TaskStore store(writeLargeStore(dir, TasksInStore, true));
    const AgentCalendar calendar
        = AgentCalendar::make(QTimeZone("Europe/Moscow"), QLocale(QLocale::Russian));
    const QDateTime now
        = QDateTime::fromString(QStringLiteral("2026-03-14T09:00:00Z"), Qt::ISODate);
    const DateRange month = CalendarQuery::monthRange(now, calendar);
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarQuery::items(month, store, now, calendar).size());
    compareWithFrame(state);
}
BENCHMARK(monthQueryOver10000Tasks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
