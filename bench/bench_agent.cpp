// The personal agent's local core: the date phrase resolver runs on every captured task, and the
// task store rewrites its whole file after every change while the caller waits.
#include "Agent/TaskStore.h"
#include "Agent/TemporalResolver.h"
#include "BenchMain.h"
#include "Platform/AtomicFile.h"
#include "Platform/JsonCoding.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int PhrasesPerRun = 1000;
constexpr int TasksInStore = 10000;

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

void resolveMixedPhrases(benchmark::State &state)
{
    const QStringList &phrases = mixedPhrases();
    const QTimeZone zone("Europe/Moscow");
    const QDateTime now
        = QDateTime::fromString(QStringLiteral("2026-03-03T12:00:27Z"), Qt::ISODate);
    for (auto _ : state) {
        for (int i = 0; i < PhrasesPerRun; ++i)
            benchmark::DoNotOptimize(
                TemporalResolver::resolve(phrases[i % phrases.size()], now, zone));
    }
    state.SetItemsProcessed(state.iterations() * PhrasesPerRun);
}
BENCHMARK(resolveMixedPhrases)->Unit(benchmark::kMillisecond);

// A store file with TasksInStore open tasks spread over the three seed projects.
QString writeLargeStore(const QTemporaryDir &dir)
{
    AgentStoreSnapshot snapshot;
    for (size_t i = 0; i < TaskStore::SeedProjects.size(); ++i) {
        snapshot.projects.append(
            {QUuid::createUuid(), QStringView(TaskStore::SeedProjects[i].name).toString(),
             QStringView(TaskStore::SeedProjects[i].icon).toString(), qint64(i), false});
    }
    const QDateTime created
        = QDateTime::fromString(QStringLiteral("2026-03-01T08:00:00Z"), Qt::ISODate);
    for (int i = 0; i < TasksInStore; ++i) {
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
    }
    const QString path = dir.filePath(QStringLiteral("store.json"));
    AtomicFile::write(path, JsonCoding::pretty(snapshot.toJson()));
    return path;
}

// One change until the call returns, which is when the file holds it: the whole store encoded
// and atomically replaced.
void saveStoreOf10000Tasks(benchmark::State &state)
{
    QTemporaryDir dir;
    TaskStore store(writeLargeStore(dir));
    const QUuid id = store.listTasks().first().id;
    bool done = false;
    for (auto _ : state) {
        done = !done;
        store.setTaskStatus(id, done ? AgentTaskStatus::Done : AgentTaskStatus::Open);
    }
}
BENCHMARK(saveStoreOf10000Tasks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up with the same store: read, decode, seed and the start-up write.
void openStoreOf10000Tasks(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLargeStore(dir);
    for (auto _ : state) {
        auto store = std::make_unique<TaskStore>(path);
        benchmark::DoNotOptimize(store->listTasks().size());
        state.PauseTiming(); // closing the store is not part of opening it
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(openStoreOf10000Tasks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
