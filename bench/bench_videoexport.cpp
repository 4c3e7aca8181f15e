// The onboarding videos as the export writes them: each slide's scene drawn at every frame of
// its video on the scene's clock, converted and encoded to H.264 in MP4, in the offscreen
// renderer. Per slide the frames made per second (drawn and encoded) beside the video's 30; for
// the whole export its time beside the length of the four videos, the time a recording in real
// time would need at least.

#include "AwaitTask.h"
#include "BenchMain.h"
#include "Onboarding/OnboardingVideoExporter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using Slide = OnboardingVideoExporter::Slide;

void BM_SlideFramesPerSecond(benchmark::State &state)
{
    const Slide slide = OnboardingDemoStage::Slides[std::size_t(state.range(0))];
    const int frames = OnboardingVideoExporter::frameCount(slide);
    QTemporaryDir folder;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto error = awaitTask(OnboardingVideoExporter::record(
            OnboardingVideoExporter::recordingOf(slide),
            folder.filePath(OnboardingVideoExporter::fileName(slide)),
            OnboardingVideoExporter::systemEncoder(), [](const QString &) {}));
        seconds = double(timer.nsecsElapsed()) / 1e9;
        if (error) {
            state.SkipWithError(error->text().toStdString().c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    reportFigure(state, "frames/s", double(frames) / seconds, "the video's frames/s",
                 OnboardingVideoExporter::FramesPerSecond);
}
BENCHMARK(BM_SlideFramesPerSecond)
    ->DenseRange(0, int(OnboardingDemoStage::Slides.size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_ExportAll(benchmark::State &state)
{
    QTemporaryDir folder;
    std::vector<std::pair<Slide, int>> slides;
    double videoSeconds = 0;
    for (const Slide slide : OnboardingDemoStage::Slides) {
        slides.emplace_back(slide, OnboardingVideoExporter::frameCount(slide));
        videoSeconds += double(OnboardingVideoExporter::frameCount(slide))
            / OnboardingVideoExporter::FramesPerSecond;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int status = awaitTask(OnboardingVideoExporter::exportAll(
            {folder.path()}, slides, OnboardingVideoExporter::systemEncoder(),
            [](const QString &) {}));
        if (status != 0) {
            state.SkipWithError("a slide failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    compareWith(state, "playing the four videos", videoSeconds * 1000);
}
BENCHMARK(BM_ExportAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brimletImportQmlPlugins();
    return runBenchmarks<QGuiApplication>(argc, argv);
}
