// Decoding the model's event stream beside a JSON parse of the same events, and loading and
// saving the answer history (synchronous on the main thread, so beside a frame, or beside
// parsing the same file).
#include "BenchMain.h"
#include "LLM/ClaudeStreamDecoder.h"
#include "Platform/Files/AtomicFile.h"
#include "Storage/HistoryStore.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype StreamBytes = 1024 * 1024;
constexpr qsizetype ChunkBytes = 16 * 1024; // about what one network read hands over
constexpr int FloorRuns = 20;

// A recorded-looking reply of about 1 MB: text pieces of a few words, as the API streams them,
// with the framing lines around each event.
const QByteArray &recordedStream()
{
    static const QByteArray stream = [] {
        QByteArray bytes
            = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{}}\n\n";
        const QStringList words {QStringLiteral("The "),      QStringLiteral("island "),
                                 QStringLiteral("answer "),   QStringLiteral("grows "),
                                 QStringLiteral("«быстро» "), QStringLiteral("while ")};
        for (int i = 0; bytes.size() < StreamBytes; ++i) {
            const QJsonObject delta {
                {"type", "content_block_delta"},
                {"index", 0},
                {"delta",
                 QJsonObject {
                     {"type", "text_delta"},
                     {"text", words.at(i % words.size()) + words.at((i + 1) % words.size())}}}};
            bytes += "event: content_block_delta\ndata: "
                + QJsonDocument(delta).toJson(QJsonDocument::Compact) + "\n\n";
        }
        bytes += "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_turn\"}}\n\n";
        return bytes;
    }();
    return stream;
}

// The floor: finding each event's data line in the same bytes and parsing its JSON, the least a
// decoder does.
qsizetype parseEvents(const QByteArray &stream)
{
    qsizetype events = 0;
    for (qsizetype from = 0; from < stream.size();) {
        qsizetype end = stream.indexOf('\n', from);
        if (end < 0)
            end = stream.size();
        const QByteArrayView line = QByteArrayView(stream).sliced(from, end - from);
        if (line.startsWith("data: ")
            && QJsonDocument::fromJson(line.sliced(6).toByteArray()).isObject())
            ++events;
        from = end + 1;
    }
    return events;
}

void BM_DecodeEventStream(benchmark::State &state)
{
    const QByteArray &stream = recordedStream();
    const double parseOnlyMs
        = averageMs(FloorRuns, [&] { benchmark::DoNotOptimize(parseEvents(stream)); });
    for (auto _ : state) {
        // as the model client drives it: the events of each read are handed on after it, and
        // the list is used again for the next read
        ClaudeStreamDecoder decoder;
        QList<ChatEvent> events;
        qsizetype count = 0;
        for (qsizetype at = 0; at < stream.size(); at += ChunkBytes) {
            decoder.feed(
                QByteArrayView(stream).sliced(at, std::min(ChunkBytes, stream.size() - at)),
                events);
            count += events.size();
            events.clear();
        }
        decoder.finish(events);
        count += events.size();
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    compareWith(state, "a JSON parse of the same events", parseOnlyMs);
}
BENCHMARK(BM_DecodeEventStream)->Unit(benchmark::kMillisecond);

HistoryEntry sampleEntry(int i)
{
    const QString answer = QStringLiteral("The tallest building is the [Burj "
                                          "Khalifa](https://en.wikipedia.org/wiki/Burj_Khalifa) "
                                          "at 828 m, finished in 2010. ")
                               .repeated(4);
    // a card the program reads back, so loading goes through the card model as it does for real
    static const QJsonObject card
        = WidgetCardModel(
              WikiPayload {
                  .title = QStringLiteral("Burj Khalifa"),
                  .extract = answer,
                  .language = QStringLiteral("en"),
                  .pageURL = QUrl(QStringLiteral("https://en.wikipedia.org/wiki/Burj_Khalifa")),
                  .fetchedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC),
              })
              .toJson();
    return HistoryEntry::make(QStringLiteral("Question number %1?").arg(i), answer,
                              {{QStringLiteral("Wikipedia"),
                                QStringLiteral("https://en.wikipedia.org/wiki/Burj_Khalifa")}},
                              i % 3 == 0 ? std::optional<QJsonObject>(card) : std::nullopt,
                              QUuid::createUuid());
}

QString fullHistoryFile(QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("history.json"));
    HistoryStore store(path);
    for (int i = 0; i < HistoryStore::Limit; ++i)
        store.append(sampleEntry(i));
    return path;
}

void BM_HistoryLoad500(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = fullHistoryFile(dir);
    for (auto _ : state) {
        HistoryStore store(path);
        benchmark::DoNotOptimize(store.entries().size());
    }
    compareWithFrame(state);
}
BENCHMARK(BM_HistoryLoad500)->Unit(benchmark::kMillisecond);

// A history file of `count` entries as the program writes it (an older program kept more than
// today's limit, and the file is read whole as it is).
QString historyFileOf(QTemporaryDir &dir, int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(sampleEntry(i).toJson());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    AtomicFile::write(path, QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return path;
}

// Opening the history at start-up: the file read, parsed and every entry checked, beside reading
// and parsing the same file as plain JSON, the two alternating so that both meet the same load
// of a shared machine (each with the freeing of what it made).
void BM_HistoryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = historyFileOf(dir, int(state.range(0)));
    double parseOnlyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        parseOnlyMs += averageMs(1, [&] {
            benchmark::DoNotOptimize(QJsonDocument::fromJson(AtomicFile::read(path).bytes));
        });
        state.ResumeTiming();
        HistoryStore store(path);
        benchmark::DoNotOptimize(store.entries().size());
    }
    compareWith(state, "parsing the same file", parseOnlyMs / double(state.iterations()));
}
BENCHMARK(BM_HistoryLoad)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// An append to a full history: trims the oldest and rewrites the whole file.
void BM_HistorySave500(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryStore store(fullHistoryFile(dir));
    const HistoryEntry entry = sampleEntry(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.append(entry));
    compareWithFrame(state);
}
BENCHMARK(BM_HistorySave500)->Unit(benchmark::kMillisecond);

// Rewriting a long history after a change (a delete that matched nothing still writes): the
// entries the file holds copied from it, those it lacks encoded, and the file written, beside
// writing the same bytes alone, the two alternating so that both meet the same load of a shared
// machine (and the same state of its disk's cache). At 1,000 and 10,000 entries, to show the cost
// grows with the file.
void BM_HistorySave(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryStore store(historyFileOf(dir, int(state.range(0))));
    const QByteArray bytes = AtomicFile::read(store.filePath()).bytes;
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    double writeOnlyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeOnlyMs += averageMs(1, [&] {
            benchmark::DoNotOptimize(AtomicFile::write(copy, bytes, AtomicFile::Privacy::Private,
                                                       AtomicFile::Links::WriteThrough));
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.deleteEntry(QUuid()));
    }
    compareWith(state, "writing the same bytes", writeOnlyMs / double(state.iterations()));
    targetRatio(state, 1.2);
}
BENCHMARK(BM_HistorySave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
