// Offline recognition speed: voice input must keep up with the microphone with room to spare,
// so decoding a recording should take a small fraction of its length.
#include "Platform/SpeechRecognizer.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

QByteArray recordedSpeech()
{
    const QString benchDir = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath();
    QFile file(benchDir + QStringLiteral("/../tests/fixtures/speech/go-forward.wav"));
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
    const qsizetype chunk = int(state.range(0)) * 32; // bytes per millisecond at 16 kHz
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
    state.counters["realtime"] = benchmark::Counter(
        double(samples.size()) / 32000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(decodeRecording)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
