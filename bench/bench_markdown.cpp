// The answer's markdown while it streams: after each text delta the answer view re-parses and
// re-lays out the whole text and the island re-estimates its height. Measured at the end of a
// 4,000-character answer (the costliest delta), beside the display's frame time: the view keeps up
// while one delta takes well under a frame.

#include "BenchMain.h"
#include "Notch/Controller/AnswerHeight.h"
#include "Notch/Controller/AnswerMarkdownParser.h"
#include "Notch/Views/AnswerMarkdownText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr double answerWidth = 454;
constexpr int deltaLength = 24; // about what one streamed event carries

// A 4,000-character answer as the model writes them: paragraphs with emphasis, code spans and
// links, a list and a fenced snippet.
QString answer()
{
    const QString paragraph = QStringLiteral(
        "Stockholm is the **capital** of Sweden and its largest city, spread over *fourteen "
        "islands* where Lake Mälaren meets the Baltic Sea. The old town, `Gamla stan`, dates "
        "from the 13th century; see [the city's guide](https://www.visitstockholm.com/guide) "
        "for walks.\n\n");
    const QString list = QStringLiteral(
        "- Vasa Museum: a *17th-century* warship\n- Skansen: open-air museum\n"
        "- Fotografiska: [photography](https://www.fotografiska.com/sto/) by the water\n\n");
    const QString code = QStringLiteral("```\nfare = zones * 39  # SEK\n```\n\n");
    QString text;
    while (text.size() < 4000)
        text += paragraph + list + code;
    return text.left(4000);
}

// Answers that differ in their last delta, more of them than the height estimate remembers, so
// every step measures anew as a real stream does.
QStringList lastDeltas()
{
    const QString full = answer();
    QStringList texts;
    for (int k = 0; k < 8; ++k)
        texts.append(full.left(full.size() - deltaLength + k));
    return texts;
}

void BM_StreamedDelta(benchmark::State &state)
{
    const QStringList texts = lastDeltas();
    AnswerMarkdownText view;
    view.setLayoutWidth(answerWidth);
    qsizetype k = 0;
    for (auto _ : state) {
        const QString &text = texts[k++ % texts.size()];
        view.setText(text);
        benchmark::DoNotOptimize(AnswerHeight::markdown(text, answerWidth, 14, 2));
    }
    state.counters["characters"] = double(texts.last().size());
    compareWithFrame(state);
}
BENCHMARK(BM_StreamedDelta)->Unit(benchmark::kMillisecond);

// The parts of one delta: parsing alone, and the height estimate alone.
void BM_ParseAnswer(benchmark::State &state)
{
    const QString full = answer();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerMarkdownParser::parse(full));
    compareWithFrame(state);
}
BENCHMARK(BM_ParseAnswer)->Unit(benchmark::kMicrosecond);

void BM_EstimateHeight(benchmark::State &state)
{
    const QStringList texts = lastDeltas();
    qsizetype k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AnswerHeight::markdown(texts[k++ % texts.size()], answerWidth, 14, 2));
    compareWithFrame(state);
}
BENCHMARK(BM_EstimateHeight)->Unit(benchmark::kMillisecond);

// Painting the laid-out answer once, as its tiles do after a delta.
void BM_PaintAnswer(benchmark::State &state)
{
    AnswerMarkdownText view;
    view.setLayoutWidth(answerWidth);
    view.setText(answer());
    QImage image(int(answerWidth), int(view.implicitHeight()), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paintSlice(&painter, QRectF(0, 0, answerWidth, view.implicitHeight()));
    }
    compareWithFrame(state);
}
BENCHMARK(BM_PaintAnswer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QGuiApplication>(argc, argv);
}
