// A 1 MB answer streamed in 10-character deltas through the whole path: the stand-in Messages API
// (on its own thread, as the network is), the model client, the island's view-model and the
// island's views in a window on the X display, drawn by the renderer the program picks there.
// Reported beside a frame of a 120 Hz display: the longest time the main thread was kept from its
// event loop while the answer streamed, from its first text on (a frame cannot be shown later than
// that); as counters the step that asked (the island showing that it thinks), the processor time
// the main thread spent in its longest such gap (the rest of a gap is time it waited for a
// processor on a busy machine), the same two for the stream's end and the second after it (the
// answer stored in the history, the copy button taking its room and the answer laid out again at
// the new width), how many times the main thread was kept longer than that frame, the number of
// frames shown, the time the stream took, and the peak resident memory of the process. The two
// processor times are also rows of their own in the summary (BM_StreamBusiestGap,
// BM_StreamEndBusiestGap), beside the same frame, and so is the resident memory once the answer is
// stored, beside the same before it was asked (BM_MemoryAfterAnswer).
//
// BRIMLET_BENCH_FRAMES=<folder> saves the window as it shows the answer once it ended to
// <folder>/answerstream-<pace>.png, to look at what the stream drew.
//
// The island is prepared as the program prepares it while it is still closed (FirstOpenPreparation:
// screens loaded, fonts, the screens made once) before the question is asked.
//
// Two paces of the stand-in: 8 deltas a millisecond (80 KB of text a second, still far faster than
// a model writes, but a pace the client keeps up with, as it does with a real stream) and 64 deltas
// a millisecond (6.6 MB a second on the wire, faster than the client reads: the client then holds
// a bounded buffer and the stand-in waits for its socket to drain, as a server would).

#include "BenchMain.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"
#include "LLM/ClaudeProvider.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/FirstOpenPreparation.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Process/AllocatorSettings.h"
#include "Storage/HistoryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr qsizetype answerLength = 1024 * 1024;
constexpr qsizetype deltaLength = 10;

// An answer as the model writes them, paragraphs with marks, links, lists and code, 1 MB long.
QString longAnswer()
{
    const QString paragraph = QStringLiteral(
        "Stockholm is the **capital** of Sweden, spread over *fourteen islands* where Lake "
        "Mälaren meets the Baltic Sea; the old town, `Gamla stan`, dates from the 13th century. "
        "See [the city's guide](https://www.visitstockholm.example/guide) for walks.\n\n"
        "- Vasa Museum: a *17th-century* warship\n- Skansen: an open-air museum\n\n"
        "```\nfare = zones * 39  # SEK\n```\n\n");
    QString text;
    text.reserve(answerLength + paragraph.size());
    while (text.size() < answerLength)
        text += paragraph;
    text.truncate(answerLength);
    return text;
}

// The busiest gaps of the last stream at each pace (deltas a millisecond), in milliseconds of
// the main thread's processor time: while it streamed, and from its end on.
std::map<qint64, std::pair<double, double>> &busyFigures()
{
    static std::map<qint64, std::pair<double, double>> figures;
    return figures;
}

// The resident memory at the last stream at each pace (deltas a millisecond), in MiB: just before
// the question was asked, and once the answer had ended and was stored in the history.
std::map<qint64, std::pair<double, double>> &memoryFigures()
{
    static std::map<qint64, std::pair<double, double>> figures;
    return figures;
}

// The peak resident set of the process so far, in MB.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The island's root view in a window of its own, prepared as the program prepares it while the
// island is still closed (before anyone asks), then opened: what the benchmarks stream into.
struct OpenedIsland
{
    QQmlEngine engine;
    QQmlComponent component {&engine};
    std::unique_ptr<QObject> root;
    QQuickWindow window;
    std::unique_ptr<FirstOpenPreparation> preparation;
    QString error; // why the island could not be opened, or empty

    explicit OpenedIsland(NotchViewModel &vm)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        component.setData("import QtQuick\nimport Brimlet.Notch.Controller\n"
                          "import Brimlet.Notch.Views\n"
                          "Rectangle { required property NotchViewModel vm; color: \"#4a5a78\"\n"
                          "  NotchRootView { anchors.fill: parent; vm: parent.vm } }\n",
                          QUrl());
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("vm"), QVariant::fromValue(&vm)}}));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            error = component.errorString();
            return;
        }
        window.resize(640, 600);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(640, 600));
        preparation = std::make_unique<FirstOpenPreparation>(&window, item->childItems().value(0));
        window.show();
        QEventLoop prepared;
        QObject::connect(preparation.get(), &FirstOpenPreparation::done, &prepared,
                         &QEventLoop::quit);
        QTimer::singleShot(10'000, &prepared, &QEventLoop::quit);
        prepared.exec();
        if (!preparation->isDone()) {
            error = QStringLiteral("the island was not prepared for its first open");
            return;
        }
        vm.open();
        waitForFrame(&window);
    }
};

// The stand-in API on a thread of its own, as the network would be, answering `turns` in turn.
class ServerThread
{
public:
    explicit ServerThread(const QList<FakeTurn> &turns)
        : m_turns(turns)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_server = std::make_unique<FakeMessagesServer>();
                for (const FakeTurn &turn : turns)
                    m_server->enqueue(turn);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [&] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl baseUrl() const { return m_server->baseUrl(); }

private:
    // The turns' pieces were made on the main thread and are shared with the stand-in's response:
    // held here, they are freed on the main thread once the run is over. Freed by the stand-in as
    // its response ends, a hundred thousand of them would hold the main thread's memory arena
    // while the island lays out the ended answer, and be counted as the island's time.
    QList<FakeTurn> m_turns;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<FakeMessagesServer> m_server;
};

// The answer's pieces, `deltasPerMs` of them a millisecond apart.
FakeTurn pacedAnswer(const QStringList &pieces, int deltasPerMs)
{
    FakeTurn turn;
    for (qsizetype at = 0; at < pieces.size(); at += deltasPerMs) {
        turn.textPieces(pieces.mid(at, deltasPerMs));
        turn.raw(": next\n\n", 1);
    }
    turn.finish();
    return turn;
}

// Each row at the two paces of the stand-in, one run each, its time set by the benchmark.
void atBothPaces(benchmark::internal::Benchmark *rows)
{
    rows->ArgName("deltas_per_ms")
        ->Arg(8)
        ->Arg(64)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

void BM_StreamOneMegabyteAnswer(benchmark::State &state)
{
    const QString answer = longAnswer();
    QStringList pieces;
    for (qsizetype at = 0; at < answer.size(); at += deltaLength)
        pieces.append(answer.mid(at, deltaLength));

    IslandTest::StorageSandbox storage;
    storage.defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), false);
    FixedMotionPreference motion(true);
    MotionPreference::setShared(&motion);
    IslandTest::FixedKey keys;

    // The program has spoken TLS to the model's API before an answer ends; the stand-in speaks
    // plain http, so the link preview's first https request would load the TLS library and the
    // system's certificates then.
    QSslSocket::supportsSsl();
    QSslConfiguration::defaultConfiguration();
    for (auto _ : state) {
        ServerThread server({pacedAnswer(pieces, int(state.range(0)))});
        ClaudeProvider provider(&keys, ClaudeProvider::Options {server.baseUrl()});
        IslandTest::AgentIslandFixture agent;
        NotchViewModel vm(IslandTest::macBook(), agent.services(), &provider, nullptr);

        OpenedIsland island(vm);
        if (!island.error.isEmpty()) {
            state.SkipWithError(qPrintable(island.error));
            break;
        }
        QQuickWindow &window = island.window;

        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; });
        StallProbe probe;
        probe.watchFrames(&window);
        QElapsedTimer streaming;
        double streamSeconds = 0;
        // the stream's end: the step that ends it, the history write, the copy button taking its
        // room and the answer laid out again at the new width
        QObject::connect(&vm, &NotchViewModel::chromeChanged, &probe, [&] {
            if (!vm.askPipeline()->isStreaming()
                && vm.askPipeline()->answer().size() == answer.size() && streamSeconds == 0) {
                streamSeconds = double(streaming.nsecsElapsed()) / 1e9;
                probe.markEnd();
            }
        });
        QEventLoop loop;
        QObject::connect(&vm, &NotchViewModel::chromeChanged, &loop, [&] {
            if (!vm.askPipeline()->isStreaming()
                && vm.askPipeline()->answer().size() == answer.size())
                loop.quit();
        });
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
        // The stream's stalls from its first text on; the step that asks (the island showing
        // that it thinks) is reported on its own.
        bool streamStarted = false;
        QObject::connect(&vm, &NotchViewModel::chromeChanged, &probe, [&] {
            if (!streamStarted && !vm.askPipeline()->answer().isEmpty()) {
                streamStarted = true;
                probe.start(Frame120HzMs);
            }
        });
        const double residentBeforeMb = residentMb();
        streaming.start();
        vm.askPipeline()->ask(QStringLiteral("Tell me everything about Stockholm."));
        const double askStepMs = double(streaming.nsecsElapsed()) / 1e6;
        loop.exec();
        if (vm.askPipeline()->answer() != answer) {
            state.SkipWithError("the answer did not arrive whole");
            break;
        }
        waitForFrame(&window);
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        HistoryStore::waitForWrites();
        if (QFileInfo(HistoryStore::defaultFilePath()).size() < answerLength) {
            state.SkipWithError("the answer was not written to the history");
            break;
        }
        // the writer's answer reaches the island in a turn of its own
        runEventsFor(200);
        memoryFigures()[state.range(0)] = {residentBeforeMb, residentMb()};

        const double streamStall = probe.longestBeforeEndMs();
        state.SetIterationTime(streamStall / 1000);
        busyFigures()[state.range(0)]
            = {probe.longestBusyBeforeEndMs(), probe.longestBusyAfterEndMs()};
        state.counters["longest_stall_ms"] = streamStall;
        state.counters["end_stall_ms"] = probe.longestAfterEndMs();
        state.counters["busy_ms"] = probe.longestBusyBeforeEndMs();
        state.counters["end_busy_ms"] = probe.longestBusyAfterEndMs();
        state.counters["ask_step_ms"] = askStepMs;
        state.counters["stalls_over_frame"] = probe.stallsOverFrame();
        state.counters["frames"] = frames;
        state.counters["stream_s"] = streamSeconds;
        state.counters["peak_rss_mb"] = peakResidentMb();
        // after the figures: a grab is a long stall of its own
        if (const QString folder = qEnvironmentVariable("BRIMLET_BENCH_FRAMES");
            !folder.isEmpty()) {
            QDir().mkpath(folder);
            window.grabWindow().save(
                QDir(folder).filePath(QStringLiteral("answerstream-%1.png").arg(state.range(0))));
        }
        island.root.reset();
    }
    MotionPreference::setShared(nullptr);
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
BENCHMARK(BM_StreamOneMegabyteAnswer)->Apply(atBothPaces);

// The same stream's figures that the program decides on a busy machine, each as a row of its own
// in the summary: the main thread's processor time in its longest gap while the answer streamed,
// and in its longest gap from the stream's end on.
void reportBusy(benchmark::State &state, bool afterEnd)
{
    for (auto _ : state) {
        const auto found = busyFigures().find(state.range(0));
        if (found == busyFigures().end()) {
            state.SkipWithError("the stream at this pace did not run before");
            break;
        }
        state.SetIterationTime((afterEnd ? found->second.second : found->second.first) / 1000);
    }
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
void BM_StreamBusiestGap(benchmark::State &state)
{
    reportBusy(state, false);
}
void BM_StreamEndBusiestGap(benchmark::State &state)
{
    reportBusy(state, true);
}
BENCHMARK(BM_StreamBusiestGap)->Apply(atBothPaces);
BENCHMARK(BM_StreamEndBusiestGap)->Apply(atBothPaces);

// The resident memory once the answer at each pace had ended and was stored, beside the same
// just before the question was asked with 10 MiB to spare: what a long answer leaves behind.
void BM_MemoryAfterAnswer(benchmark::State &state)
{
    for (auto _ : state) {
        if (!memoryFigures().count(state.range(0))) {
            state.SkipWithError("the stream at this pace did not run before");
            break;
        }
    }
    const auto [before, after] = memoryFigures()[state.range(0)];
    state.counters["growth_mb"] = after - before;
    state.counters["before_mb"] = before;
    // a stored answer is to leave at most 10 MiB behind
    reportFigure(state, "MiB", after, "before the answer + 10 MiB", before + 10);
    targetRatio(state, 1);
}
BENCHMARK(BM_MemoryAfterAnswer)->ArgName("deltas_per_ms")->Arg(8)->Arg(64)->Iterations(1);

// ---- The answer screen's first words ----------------------------------------------------------
//
// Questions asked one after another on the prepared island, each answered as a model does: the
// island thinks for a while (the stand-in pauses before its first text), then a few words stream
// in. Reported beside a frame of a 120 Hz display: the median over the questions of the longest
// time the main thread was kept from its event loop from the first text until the answer screen
// had shown its first frame (making the screen, if it is not made yet, falls in there); as
// counters the worst question's, the processor time of the median gap, the longest gap while the
// island thought (from the turn that asked on: the thinking screen, and the answer's screen made
// meanwhile) with the main thread's processor time in the busiest such gap, and the time from
// the first text to that first frame. That processor time is also a row of its own in the summary
// (BM_ThinkingBusiestGap), beside the same frame.

// The answers to the questions of one run, each after a pause.
QList<FakeTurn> thoughtAnswers(int questions, int pauseMs)
{
    QList<FakeTurn> turns;
    for (int question = 0; question < questions; ++question) {
        turns.append(FakeTurn()
                         .textPieces({QStringLiteral("Stockholm is the **capital** of "),
                                      QStringLiteral("Sweden, spread over *fourteen "),
                                      QStringLiteral("islands* where Lake Mälaren meets "),
                                      QStringLiteral("the Baltic Sea.")},
                                     pauseMs)
                         .finish());
    }
    return turns;
}

// The main thread's processor time in its busiest gap while the island thought, over the
// questions of the last run.
std::optional<double> &thinkingBusyFigure()
{
    static std::optional<double> figure;
    return figure;
}

void BM_FirstTextToAnswerScreen(benchmark::State &state)
{
    constexpr int questions = 9;
    // a model's time to its first words is rarely shorter
    constexpr int thinkingMs = 400;

    IslandTest::StorageSandbox storage;
    storage.defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), false);
    FixedMotionPreference motion(true);
    MotionPreference::setShared(&motion);
    IslandTest::FixedKey keys;
    QSslSocket::supportsSsl();
    QSslConfiguration::defaultConfiguration();
    for (auto _ : state) {
        ServerThread server(thoughtAnswers(questions, thinkingMs));
        ClaudeProvider provider(&keys, ClaudeProvider::Options {server.baseUrl()});
        IslandTest::AgentIslandFixture agent;
        NotchViewModel vm(IslandTest::macBook(), agent.services(), &provider, nullptr);

        OpenedIsland island(vm);
        if (!island.error.isEmpty()) {
            state.SkipWithError(qPrintable(island.error));
            break;
        }
        QQuickWindow &window = island.window;
        runEventsFor(300);

        struct Figures
        {
            double stallMs, busyMs, thinkingStallMs, thinkingBusyMs, shownMs;
        };
        std::vector<Figures> figures;
        for (int question = 0; question < questions; ++question) {
            StallProbe probe;
            probe.watchFrames(&window);
            QElapsedTimer sinceFirstText;
            QEventLoop shown;
            // the first text: the island stops thinking and presents the answer
            auto presented = QObject::connect(&vm, &NotchViewModel::stateChanged, &probe, [&] {
                if (vm.state() == IslandState::Answering && !sinceFirstText.isValid()) {
                    sinceFirstText.start();
                    probe.markEnd();
                }
            });
            double shownMs = 0;
            auto framed = QObject::connect(&window, &QQuickWindow::frameSwapped, &probe, [&] {
                if (sinceFirstText.isValid() && shownMs == 0) {
                    shownMs = double(sinceFirstText.nsecsElapsed()) / 1e6;
                    // the turn after the frame ends the gap that holds it
                    QTimer::singleShot(0, &shown, &QEventLoop::quit);
                }
            });
            QTimer::singleShot(10'000, &shown, &QEventLoop::quit);
            // asked in a turn of the event loop, as a key press asks
            const QString asked
                = QStringLiteral("Tell me about Stockholm, question %1.").arg(question + 1);
            QTimer::singleShot(0, &vm, [&vm, asked] { vm.askPipeline()->ask(asked); });
            probe.start(Frame120HzMs);
            shown.exec();
            probe.stop();
            QObject::disconnect(presented);
            QObject::disconnect(framed);
            if (shownMs == 0) {
                state.SkipWithError("the answer screen was not shown");
                break;
            }
            figures.push_back({probe.longestAfterEndMs(), probe.longestBusyAfterEndMs(),
                               probe.longestBeforeEndMs(), probe.longestBusyBeforeEndMs(),
                               shownMs});
            QEventLoop ended;
            QObject::connect(&vm, &NotchViewModel::chromeChanged, &ended, [&] {
                if (!vm.askPipeline()->isStreaming())
                    ended.quit();
            });
            QTimer::singleShot(10'000, &ended, &QEventLoop::quit);
            if (vm.askPipeline()->isStreaming())
                ended.exec();
            runEventsFor(300);
        }
        if (int(figures.size()) != questions)
            break;
        std::sort(figures.begin(), figures.end(),
                  [](const Figures &a, const Figures &b) { return a.stallMs < b.stallMs; });
        const Figures &median = figures[figures.size() / 2];
        double thinkingStall = 0;
        double thinkingBusy = 0;
        for (const Figures &one : figures) {
            thinkingStall = std::max(thinkingStall, one.thinkingStallMs);
            thinkingBusy = std::max(thinkingBusy, one.thinkingBusyMs);
        }
        thinkingBusyFigure() = thinkingBusy;
        state.SetIterationTime(median.stallMs / 1000);
        state.counters["worst_stall_ms"] = figures.back().stallMs;
        state.counters["busy_ms"] = median.busyMs;
        state.counters["thinking_stall_ms"] = thinkingStall;
        state.counters["thinking_busy_ms"] = thinkingBusy;
        state.counters["shown_ms"] = median.shownMs;
        island.root.reset();
    }
    MotionPreference::setShared(nullptr);
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
BENCHMARK(BM_FirstTextToAnswerScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ThinkingBusiestGap(benchmark::State &state)
{
    for (auto _ : state) {
        if (!thinkingBusyFigure()) {
            state.SkipWithError("the questions did not run before");
            break;
        }
        state.SetIterationTime(*thinkingBusyFigure() / 1000);
    }
    compareWith(state, "a 120 Hz frame", Frame120HzMs);
}
BENCHMARK(BM_ThinkingBusiestGap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- end of the answer screen's first words ---------------------------------------------------

} // namespace

int main(int argc, char **argv)
{
    // the allocator as the program sets it at start
    AllocatorSettings::apply();
    return runScreenBenchmarks<QGuiApplication>(argc, argv);
}
