// Offline recognition speed: voice input must keep up with the microphone with room to spare,
// so decoding a recording should take a small fraction of its length.
#include "BenchMain.h"
#include "Platform/Audio/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int BytesPerSecond = 16000 * 2; // 16 kHz, 16-bit mono

QByteArray recordedSpeech()
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/speech/go-forward.wav"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().mid(44); // the fixture's plain 44-byte WAV header
}

void decodeRecording(benchmark::State &state)
{
    const QByteArray samples = recordedSpeech();
    const std::unique_ptr<SpeechRecognizer> recognizer
        = SpeechRecognizer::create(QStringLiteral("en-US"));
    if (samples.isEmpty() || !recognizer) {
        state.SkipWithError("no recording or no US English model");
        return;
    }
    const qsizetype chunk = int(state.range(0)) * BytesPerSecond / 1000;
    for (auto _ : state) {
        recognizer->beginUtterance();
        for (qsizetype at = 0; at < samples.size(); at += chunk) {
            const qsizetype size = std::min(chunk, samples.size() - at);
            recognizer->process(QByteArrayView(samples).sliced(at, size));
            benchmark::DoNotOptimize(recognizer->hypothesis());
        }
        benchmark::DoNotOptimize(recognizer->endUtterance());
    }
    // Seconds of audio per second of work: above 1 keeps up with live speech.
    const double audioSeconds = double(samples.size()) / BytesPerSecond;
    state.counters["realtime"] = benchmark::Counter(audioSeconds * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    compareWith(state, "the recording's length", audioSeconds * 1000);
}

} // namespace

BENCHMARK(decodeRecording)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
