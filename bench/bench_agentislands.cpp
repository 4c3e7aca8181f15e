// The tasks screen and the calendar's month and day over 1,000 and 10,000 open tasks (hundreds of
// them overdue), drawn on a real X server (Xvfb under scripts/bench.sh) by the renderer the
// program picks there:
// - opening, as the island opens a screen (its window up, the screens' models made at start): from
//   the request, which has the models read the store again, to the first frame that shows the
//   screen, beside the most an opening may take; as counters the reload's and the screen's making's
//   shares and the longest the main thread was kept from its event loop (so from showing a frame)
//   in the second after;
// - the memory opening the tasks screen takes, beside what the whole screen may take;
// - the memory the island's agent screens hold at idle over 10,000 tasks, before any of them is
//   opened, beside the same over an empty store;
// - the longest the main thread is kept from a frame while the open tasks screen scrolls through
//   its rows, while it switches to one project's tasks and back, and while a task is moved to
//   another project from its menu until the frame that shows it (with, as a counter, the time
//   that takes).

#include "Agent/Records/TaskStore.h"
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "BenchMain.h"
#include "IslandTestSupport.h"
#include "LargeTaskStore.h"
#include "Notch/Controller/AgentIslands.h"
#include "Platform/Files/AtomicFile.h"
#include "Platform/Files/JsonCoding.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace {

// What the tasks screen may take beyond the program, whatever the count: about a screenful of rows.
constexpr double TasksScreenMemoryMb = 30;
// The most opening a screen may take before the user feels a wait.
constexpr double OpeningBudgetMs = 100;

std::unique_ptr<TaskStore> filledStore(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("store.json"));
    LargeTaskStore::write(path, count, QDateTime::currentDateTime().addDays(-30));
    return std::make_unique<TaskStore>(path);
}

// A screen made from `component` over `model`, in a window of the island's size that is shown;
// nothing when the screen did not load.
std::unique_ptr<QObject> showScreen(QQmlComponent &component, QObject *model, QQuickWindow &window)
{
    window.setColor(Qt::black);
    window.resize(520, 540);
    window.show();
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model)}}));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item)
        return nullptr;
    item->setParentItem(window.contentItem());
    item->setSize({492, 512});
    return object;
}

class ScreenBench
{
public:
    explicit ScreenBench(const QByteArray &source)
        : m_component(&m_engine)
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_component.setData(source, QUrl());
    }
    QQmlComponent &component() { return m_component; }

private:
    QQmlEngine m_engine;
    QQmlComponent m_component;
};

// The island as the program has it before the user opens a screen: its window up, and its agent
// screens' models made over the store at start.
struct Island
{
    explicit Island(int count)
        : Island([count](const QString &path) {
            LargeTaskStore::write(path, count, QDateTime::currentDateTime().addDays(-30));
        })
    {
    }
    explicit Island(const std::function<void(const QString &path)> &prepareStore)
        : agent(prepareStore)
        , islands(agent.agentServices())
    {
        window.setColor(Qt::black);
        window.resize(520, 540);
        window.show();
        waitForFrame(&window);
        runEventsFor(100); // the models' first reloads, asked for when they were made
    }

    IslandTest::AgentIslandFixture agent;
    AgentIslands islands;
    QQuickWindow window;
};

// Opens a screen as the island does: `reload` has the models read the store again (as the
// island's request to show the screen does), then the screen is made over `model` in the shown
// window; the time runs to the first frame that shows it. Counters: the reload's and the making's
// share of it, the longest the main thread was kept from its event loop in the second after, and
// the memory the first opening took.
template<typename Reload>
void openScreen(benchmark::State &state, const QByteArray &source, Island &island, QObject *model,
                Reload reload)
{
    ScreenBench bench(source);
    double longestAfter = 0;
    double growthMb = 0;
    double reloadMs = 0;
    double makeMs = 0;
    bool first = true;
    for (auto _ : state) {
        const double before = residentMb();
        QElapsedTimer timer;
        timer.start();
        reload();
        const qint64 reloaded = timer.nsecsElapsed();
        std::unique_ptr<QObject> screen = showScreen(bench.component(), model, island.window);
        const qint64 made = timer.nsecsElapsed();
        if (!screen) {
            state.SkipWithError("the screen did not load");
            break;
        }
        if (!waitForFrame(&island.window)) {
            state.SkipWithError("no frame within 2 s");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        reloadMs += double(reloaded) / 1e6;
        makeMs += double(made - reloaded) / 1e6;
        state.PauseTiming();
        StallProbe probe;
        probe.start();
        runEventsFor(1000);
        longestAfter = std::max(longestAfter, probe.longestMs());
        if (first) // later openings reuse the memory the first one freed
            growthMb = residentMb() - before;
        first = false;
        screen.reset(); // the island closes
        waitForFrame(&island.window);
        state.ResumeTiming();
    }
    const double runs = std::max<double>(1, double(state.iterations()));
    state.counters["reload_ms"] = reloadMs / runs;
    state.counters["make_ms"] = makeMs / runs;
    state.counters["longest_stall_after_ms"] = longestAfter;
    state.counters["rss_growth_mb"] = growthMb;
    compareWith(state, "an opening's budget", OpeningBudgetMs);
    targetRatio(state, 1);
}

const QByteArray TasksSource = "import Brimlet.Agent.Views\nTasksIslandView { }\n";
const QByteArray CalendarSource = "import Brimlet.Agent.Views\nCalendarIslandView { }\n";

std::unique_ptr<QObject> makeTasksModel(TaskStore *store)
{
    return std::make_unique<TasksIslandModel>(store, nullptr);
}

void BM_OpenTasksIsland(benchmark::State &state)
{
    Island island(int(state.range(0)));
    openScreen(state, TasksSource, island, island.islands.tasksModel(),
               [&] { island.islands.reloadTasks(); });
}
BENCHMARK(BM_OpenTasksIsland)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The calendar as the user left it on the month.
void BM_OpenCalendarMonth(benchmark::State &state)
{
    Island island(int(state.range(0)));
    island.islands.calendarModel()->setScope(CalendarIslandModel::Scope::Month);
    runEventsFor(100);
    openScreen(state, CalendarSource, island, island.islands.calendarModel(),
               [&] { island.islands.reloadCalendar(); });
}
BENCHMARK(BM_OpenCalendarMonth)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The calendar's day, with the store's overdue tasks above today's.
void BM_OpenCalendarDay(benchmark::State &state)
{
    Island island(int(state.range(0)));
    openScreen(state, CalendarSource, island, island.islands.calendarModel(),
               [&] { island.islands.reloadCalendar(); });
}
BENCHMARK(BM_OpenCalendarDay)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The memory the open tasks screen holds beyond what the process held before it was made, once
// it has settled, beside what it may take at any count.
void BM_TasksIslandMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::unique_ptr<TaskStore> store = filledStore(dir, int(state.range(0)));
    ScreenBench bench(TasksSource);
    // the renderer's and the engine's own start-up, which any screen pays, is not counted
    {
        QQuickWindow warm;
        warm.resize(100, 100);
        warm.show();
        waitForFrame(&warm);
    }
    double growthMb = 0;
    for (auto _ : state) {
        const double before = residentMb();
        std::unique_ptr<QObject> model = makeTasksModel(store.get());
        QQuickWindow window;
        std::unique_ptr<QObject> screen = showScreen(bench.component(), model.get(), window);
        if (!screen || !waitForFrame(&window)) {
            state.SkipWithError("the screen did not show");
            break;
        }
        runEventsFor(1000);
        growthMb = residentMb() - before;
    }
    reportFigure(state, "MB", growthMb, "what the screen may take", TasksScreenMemoryMb);
}
BENCHMARK(BM_TasksIslandMemory)->Arg(1000)->Arg(10000)->Iterations(1);

// The memory the island's agent screens hold at idle, before any of them is opened, over the store
// file `storeFile`: what the process holds once they were made over it and have settled, beyond
// what it held before.
double idleIslandGrowthMb(const QByteArray &storeFile)
{
    const double before = residentMb();
    Island island([&storeFile](const QString &path) { AtomicFile::write(path, storeFile); });
    runEventsFor(500);
    return residentMb() - before;
}

// The idle memory over 10,000 tasks beside the same over an empty store, in the same run (after
// an island made and dropped once, so that neither pays the window's and the renderer's start).
void BM_IdleMemoryWithTasks(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.json"));
    LargeTaskStore::write(path, int(state.range(0)), QDateTime::currentDateTime().addDays(-30));
    const QByteArray filled = AtomicFile::read(path).bytes;
    LargeTaskStore::write(path, 0, QDateTime::currentDateTime().addDays(-30));
    const QByteArray empty = AtomicFile::read(path).bytes;
    idleIslandGrowthMb(empty);
    double emptyMb = 0;
    double filledMb = 0;
    for (auto _ : state) {
        emptyMb = idleIslandGrowthMb(empty);
        filledMb = idleIslandGrowthMb(filled);
    }
    state.counters["empty_store_mb"] = emptyMb;
    reportFigure(state, "MiB", filledMb, "an empty store's", emptyMb);
}
BENCHMARK(BM_IdleMemoryWithTasks)->Arg(10000)->Iterations(1);

// The open tasks screen over the store, every row it shows made and settled.
struct OpenTasks
{
    explicit OpenTasks(int count)
        : store(filledStore(dir, count))
        , bench(TasksSource)
        , model(store.get(), nullptr)
        , screen(showScreen(bench.component(), &model, window))
    {
        if (screen && waitForFrame(&window))
            runEventsFor(500);
    }
    QQuickItem *list() const
    {
        for (QQuickItem *item : screen->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"ThinScrollList"))
                return item;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<TaskStore> store;
    ScreenBench bench;
    TasksIslandModel model;
    QQuickWindow window;
    std::unique_ptr<QObject> screen;
};

// Scrolling through the list a screenful a frame, from the top to far down and back.
void BM_TasksIslandScroll(benchmark::State &state)
{
    OpenTasks open(int(state.range(0)));
    QQuickItem *list = open.list();
    if (!list) {
        state.SkipWithError("the screen did not show");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        StallProbe probe;
        probe.watchFrames(&open.window);
        probe.start();
        for (int step = 0; step < 120; ++step) {
            const double y = (step < 60 ? step : 120 - step) * 400.0;
            list->setProperty("contentY", y);
            waitForFrame(&open.window);
        }
        probe.stop();
        longest = std::max(longest, probe.longestMs());
        state.SetIterationTime(probe.longestMs() / 1000);
    }
    state.counters["longest_stall_ms"] = longest;
    compareWithFrame(state);
}
BENCHMARK(BM_TasksIslandScroll)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A project chip, then "All" again: the longest stall until each list has settled.
void BM_TasksIslandFilter(benchmark::State &state)
{
    OpenTasks open(int(state.range(0)));
    const QString work = JsonCoding::uuidString(open.store->listProjects().at(1).id);
    for (auto _ : state) {
        StallProbe probe;
        probe.watchFrames(&open.window);
        probe.start();
        open.model.setSelectedProjectIdText(work);
        runEventsFor(500);
        open.model.setSelectedProjectIdText(QString());
        runEventsFor(500);
        probe.stop();
        state.SetIterationTime(probe.longestMs() / 1000);
    }
    compareWithFrame(state);
}
BENCHMARK(BM_TasksIslandFilter)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A task moved to another project from its menu: the longest the main thread is kept from a
// frame from the change to the frame that shows it, the store's write (on its own thread) and the
// screen's reload included. As a counter, the time from the change to that frame, which the
// write to disk dominates.
void BM_MoveTaskInTasksIsland(benchmark::State &state)
{
    OpenTasks open(int(state.range(0)));
    const QList<AgentProject> projects = open.store->listProjects();
    const QString task = JsonCoding::uuidString(open.store->listTasks().first().id);
    int next = 0;
    double shownMs = 0;
    for (auto _ : state) {
        StallProbe probe;
        probe.watchFrames(&open.window);
        probe.start();
        QElapsedTimer timer;
        timer.start();
        next = (next + 1) % int(projects.size());
        open.model.moveTask(task, JsonCoding::uuidString(projects.at(next).id));
        QEventLoop answered;
        QObject::connect(&open.model, &TasksIslandModel::savingChanged, &answered,
                         &QEventLoop::quit);
        QTimer::singleShot(2000, &answered, &QEventLoop::quit);
        if (open.model.isSaving())
            answered.exec();
        if (open.model.isSaving() || !waitForFrame(&open.window)) {
            state.SkipWithError("the move was not shown within 2 s");
            break;
        }
        shownMs += double(timer.nsecsElapsed()) / 1e6;
        probe.stop();
        state.SetIterationTime(probe.longestMs() / 1000);
    }
    state.counters["until_shown_ms"] = shownMs / double(std::max<int64_t>(1, state.iterations()));
    compareWithFrame(state);
}
BENCHMARK(BM_MoveTaskInTasksIsland)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
