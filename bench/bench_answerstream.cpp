// A 1 MB answer streamed in 10-character deltas through the whole path: the stand-in Messages API
// (on its own thread, as the network is; 64 deltas a millisecond), the model client, the island's view-model and the
// island's views in an offscreen window. Reported beside the display's frame time: the longest
// time the main thread was kept from its event loop while the answer streamed (a frame cannot be
// shown later than that); as counters the same for the step after the stream's end (the copy
// button takes its room and the answer is laid out again at the new width), the number of frames
// shown, the time the stream took, and the peak resident memory of the process.

#include "BenchMain.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"
#include "LLM/ClaudeProvider.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/MotionPreference.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

void brimletImportQmlPlugins();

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

// The longest gap between two turns of the main thread's event loop, measured by a timer that
// asks to run every millisecond.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double ms = double(m_clock.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, ms - m_last);
            m_last = ms;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

// The stand-in API on a thread of its own, as the network would be.
class ServerThread
{
public:
    explicit ServerThread(const QStringList &pieces)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_server = std::make_unique<FakeMessagesServer>();
                // 64 deltas a millisecond at most, far faster than a model writes
                FakeTurn turn;
                for (qsizetype at = 0; at < pieces.size(); at += 64) {
                    turn.textPieces(pieces.mid(at, 64));
                    turn.raw(": next\n\n", 1);
                }
                m_server->enqueue(turn.finish());
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&m_context, [&] { m_server.reset(); },
                                  Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl baseUrl() const { return m_server->baseUrl(); }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<FakeMessagesServer> m_server;
};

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

    for (auto _ : state) {
        ServerThread server(pieces);
        ClaudeProvider provider(&keys, ClaudeProvider::Options {server.baseUrl()});
        IslandTest::AgentIslandFixture agent;
        NotchViewModel vm(IslandTest::macBook(), agent.services(), &provider, nullptr);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Brimlet.Notch.Controller\n"
                          "import Brimlet.Notch.Views\n"
                          "Rectangle { required property NotchViewModel vm; color: \"#4a5a78\"\n"
                          "  NotchRootView { anchors.fill: parent; vm: parent.vm } }\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{QStringLiteral("vm"), QVariant::fromValue(&vm)}}));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            break;
        }
        QQuickWindow window;
        window.resize(640, 600);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(640, 600));
        window.show();
        vm.open();
        waitForFrame(&window);

        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; });
        StallProbe probe;
        QElapsedTimer streaming;
        QEventLoop loop;
        QObject::connect(&vm, &NotchViewModel::chromeChanged, &loop, [&] {
            if (!vm.isStreaming() && vm.answer().size() == answer.size())
                loop.quit();
        });
        QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
        streaming.start();
        probe.start();
        vm.ask(QStringLiteral("Tell me everything about Stockholm."));
        loop.exec();
        const double streamStall = probe.longestMs();
        const double streamSeconds = double(streaming.nsecsElapsed()) / 1e9;
        if (vm.answer() != answer) {
            state.SkipWithError("the answer did not arrive whole");
            break;
        }
        // the end of the stream: the copy button takes its room, the answer is laid out anew
        probe.start();
        waitForFrame(&window);
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();

        state.SetIterationTime(streamStall / 1000);
        state.counters["longest_stall_ms"] = streamStall;
        state.counters["end_stall_ms"] = probe.longestMs();
        state.counters["frames"] = frames;
        state.counters["stream_s"] = streamSeconds;
        state.counters["peak_rss_mb"] = peakResidentMb();
        root.reset();
    }
    MotionPreference::setShared(nullptr);
    compareWithFrame(state);
}
BENCHMARK(BM_StreamOneMegabyteAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    brimletImportQmlPlugins();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QGuiApplication>(argc, argv);
}
