// The widget classifier runs on every question before anything else happens, so its cost is
// paid on each Return. This measures the time per question over a mixed list of 1,000 English
// and Russian questions: widget lookups of every kind, agent commands and plain questions.

#include "BenchMain.h"
#include "Widgets/StructuredWidgetIntent.h"

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

constexpr int QuestionCount = 1000;

QStringList mixedQuestions()
{
    // %1 a place, %2 a number, %3 a name
    const QStringList templates = {
        u"weather in %1"_qs,
        u"погода в %1"_qs,
        u"time in %1"_qs,
        u"который час в %1"_qs,
        u"%2 usd to eur"_qs,
        u"%2 долларов в рублях"_qs,
        u"convert %2 km to miles"_qs,
        u"%2 °F to C"_qs,
        u"%2 кг в фунты"_qs,
        u"who is %3"_qs,
        u"кто такой %3"_qs,
        u"news about %1"_qs,
        u"новости про %1"_qs,
        u"define serendipity"_qs,
        u"что значит привет"_qs,
        u"score for Arsenal"_qs,
        u"как сыграл Спартак"_qs,
        u"как выглядит жираф"_qs,
        u"photo of grumpy cat meme"_qs,
        u"AAPL stock"_qs,
        u"курс евро"_qs,
        u"bitcoin price"_qs,
        u"where is %1"_qs,
        u"%1 на карте"_qs,
        u"Dune rating"_qs,
        u"книга Мастер и Маргарита"_qs,
        u"%3"_qs,
        u"serendipity"_qs,
        u"remind me to call mom at %2 PM"_qs,
        u"напомни позвонить маме завтра в %2"_qs,
        u"I need to buy milk"_qs,
        u"купить молоко и хлеб"_qs,
        u"what should I cook tonight with chicken and rice?"_qs,
        u"Почему небо голубое и как это объяснить ребёнку?"_qs,
        u"summarise my tasks for this week"_qs,
        u"какие у меня планы на выходные"_qs,
    };
    const QStringList places
        = {u"Paris"_qs,     u"Москве"_qs,           u"New York"_qs, u"Токио"_qs,
           u"Stockholm"_qs, u"Санкт-Петербурге"_qs, u"Berlin"_qs};
    const QStringList names
        = {u"Mira Solvang"_qs, u"Тимур Карвин"_qs, u"Ilse van Brandvik"_qs, u"Tomas Ellery"_qs};
    QStringList questions;
    for (int i = 0; questions.size() < QuestionCount; ++i) {
        QString question = templates.at(i % templates.size());
        question.replace(u"%1"_qs, places.at(i % places.size()));
        question.replace(u"%2"_qs, QString::number(i % 97 + 1));
        question.replace(u"%3"_qs, names.at(i % names.size()));
        questions.append(question);
    }
    return questions;
}

// One question per iteration, walking the mixed list; the classifier runs on the main thread
// before anything else happens, so a question should cost far less than a frame.
void BM_ClassifyMixedQuestions(benchmark::State &state)
{
    const QStringList questions = mixedQuestions();
    // The keyword tables and patterns are built on first use; measure the steady state.
    int recognised = 0;
    for (const QString &question : questions)
        recognised += StructuredWidgetIntent::classify(question).has_value();
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StructuredWidgetIntent::classify(questions[i++ % questions.size()]));
    state.SetItemsProcessed(state.iterations());
    state.counters["recognised"] = recognised;
    compareWithFrame(state);
}
BENCHMARK(BM_ClassifyMixedQuestions)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
