// Opening the tasks screen and the calendar's month with 1,000 open tasks in the store: from
// making the screen's model (which reads the store) to the first frame on screen, beside the
// display's frame time; and a change to one task while the tasks screen is open. Runs on a real
// X server (Xvfb under scripts/bench.sh).

#include "Agent/Records/TaskStore.h"
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Agent/Views/TasksListState.h"
#include "BenchMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int OpenTaskCount = 1000;

// 1,000 open tasks over the three seed projects, a third undated, the rest spread over two months.
std::unique_ptr<TaskStore> filledStore(const QTemporaryDir &dir)
{
    auto store = std::make_unique<TaskStore>(dir.filePath(QStringLiteral("store.json")));
    const QList<AgentProject> projects = store->listProjects();
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (int k = 0; k < OpenTaskCount; ++k) {
        std::optional<QDateTime> due;
        if (k % 3 != 0)
            due = start.addSecs(qint64(k) * 5400);
        store->createTask(projects.at(k % projects.size()).id,
                          QStringLiteral("Task number %1 with a title of ordinary length").arg(k),
                          std::nullopt, due);
    }
    return store;
}

// A screen made from `component` over `model`, in a window of the island's size that is shown;
// nothing when the screen did not load.
std::unique_ptr<QObject> showScreen(QQmlComponent &component, QObject *model, QQuickWindow &window)
{
    window.setColor(Qt::black);
    window.resize(520, 540);
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model)}}));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    if (!item)
        return nullptr;
    item->setParentItem(window.contentItem());
    item->setSize({492, 512});
    window.show();
    return object;
}

// Makes the model, the screen over it and the window, and waits for the first frame.
template<typename MakeModel>
void openScreen(benchmark::State &state, const QByteArray &source, MakeModel makeModel)
{
    QTemporaryDir dir;
    const std::unique_ptr<TaskStore> store = filledStore(dir);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QObject> model = makeModel(store.get());
        QQuickWindow window;
        std::unique_ptr<QObject> screen = showScreen(component, model.get(), window);
        if (!screen) {
            state.SkipWithError("the screen did not load");
            break;
        }
        if (!waitForFrame(&window)) {
            state.SkipWithError("no frame within 5 s");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    compareWithFrame(state);
}

void BM_OpenTasksIsland(benchmark::State &state)
{
    openScreen(state, "import Brimlet.Agent.Views\nTasksIslandView { }\n", [](TaskStore *store) {
        return std::unique_ptr<QObject>(new TasksIslandModel(store, nullptr));
    });
}
BENCHMARK(BM_OpenTasksIsland)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// With the tasks screen open over the same store and all its rows made, a task moved to another
// project from its menu: from the change to the next frame that shows it.
void BM_MoveTaskInTasksIsland(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::unique_ptr<TaskStore> store = filledStore(dir);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Brimlet.Agent.Views\nTasksIslandView { }\n", QUrl());
    TasksIslandModel model(store.get(), nullptr);
    QQuickWindow window;
    const std::unique_ptr<QObject> screen = showScreen(component, &model, window);
    if (!screen) {
        state.SkipWithError("the screen did not load");
        return;
    }
    // every row made (they are made over the frames after the first)
    const auto *list = screen->findChild<TasksListState *>();
    QElapsedTimer filling;
    filling.start();
    while (list && list->rowsMade() < OpenTaskCount && filling.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
    waitForFrame(&window);
    const QList<AgentProject> projects = store->listProjects();
    const QString task = store->listTasks().first().id.toString(QUuid::WithoutBraces);
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        next = (next + 1) % int(projects.size());
        model.moveTask(task, projects.at(next).id.toString(QUuid::WithoutBraces));
        if (!waitForFrame(&window)) {
            state.SkipWithError("no frame within 2 s");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    compareWithFrame(state);
}
BENCHMARK(BM_MoveTaskInTasksIsland)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenCalendarMonth(benchmark::State &state)
{
    openScreen(state, "import Brimlet.Agent.Views\nCalendarIslandView { }\n", [](TaskStore *store) {
        auto *model = new CalendarIslandModel(store);
        model->setScope(CalendarIslandModel::Scope::Month);
        model->reload();
        return std::unique_ptr<QObject>(model);
    });
}
BENCHMARK(BM_OpenCalendarMonth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
