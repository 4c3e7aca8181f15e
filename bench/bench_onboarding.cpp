// The onboarding's demo scenes as they play, in the offscreen renderer: every frame of a whole
// turn of each scene at 60 frames a second (the scene's clock moved a frame, the frame drawn),
// reported as the turn's longest frame beside a frame's time. A scene plays at the display's rate
// while its longest frame fits in a frame.

#include "BenchMain.h"
#include "Onboarding/Kit/DemoScene.h"
#include "Onboarding/Kit/DemoSceneRenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <array>

namespace {

struct SceneCase
{
    const char *file;
    double turnSeconds;
};

const std::array<SceneCase, 5> Scenes {{
    {"OnboardingIslandDemo.qml", 8.06},
    {"OnboardingAskDemo.qml", 37.072},
    {"OnboardingTasksDemo.qml", 13.342},
    {"OnboardingAppsDemo.qml", 22.45},
    {"OnboardingSettingsDemo.qml", 2.5},
}};

constexpr double FrameRate = 60;

void BM_SceneLongestFrame(benchmark::State &state)
{
    const SceneCase &scene = Scenes[std::size_t(state.range(0))];
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        DemoSceneRenderer renderer(QString::fromLatin1(scene.file), QSize(488, 380));
        if (!renderer.scene() || !renderer.show()) {
            state.SkipWithError("the scene does not build");
            return;
        }
        renderer.renderAt(DemoTime(0));
        double longest = 0;
        const long count = long(scene.turnSeconds * FrameRate);
        for (long i = 1; i <= count; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QImage frame
                = renderer.renderAt(DemoTime(std::int64_t(double(i) * 1e6 / FrameRate)));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            benchmark::DoNotOptimize(frame.constBits());
            longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
        state.SetIterationTime(longest / 1000);
    }
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    compareWith(state, "a frame", 1000.0 / FrameRate);
    state.SetLabel(std::string(scene.file) + " vs a frame");
}
BENCHMARK(BM_SceneLongestFrame)
    ->DenseRange(0, int(Scenes.size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // the offscreen renderer: what is measured is the scene's own work, not a display's
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brimletImportQmlPlugins();
    return runBenchmarks<QGuiApplication>(argc, argv);
}
