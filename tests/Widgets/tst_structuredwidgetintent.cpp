/*
 * Pins which lookup, if any, the classifier picks for a question and which arguments it pulls out.
 * Most checks are table rows that compare a whole optional intent, where an empty one means that
 * no widget applies. Many rows hold text that fits two kinds, so together they fix the order in
 * which kinds are tried. Further slots cover the task-capture option, amount parsing, calls from
 * several threads at once and the JSON form.
 */
#include "Widgets/StructuredWidgetIntent.h"

#include "Platform/Files/JsonCoding.h"

#include <QLocale>
#include <QtTest>
#include <clocale>
#include <thread>

using Intent = StructuredWidgetIntent;
using MaybeIntent = std::optional<StructuredWidgetIntent>;
using ImageMode = Intent::ImageMode;
using MediaPrefer = Intent::MediaPrefer;

// Lets the optional intent be a data column; the alias also keeps the template type readable in
// the macro.
Q_DECLARE_METATYPE(MaybeIntent)

// Failure messages show the lookup as JSON.
char *toString(const MaybeIntent &intent)
{
    // QCOMPARE frees the returned string with delete[], so it has to be a qstrdup copy; a pointer
    // into the local byte array would dangle.
    const QByteArray json = intent ? JsonCoding::compact(intent->toJson()) : QByteArray("none");
    return qstrdup(json.constData());
}

// The classifier as the island calls it on every question, in English and Russian, under a
// Russian process locale (comma decimals, Cyrillic collation) that must change nothing.
class TestStructuredWidgetIntent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<MaybeIntent>("expected");
        const MaybeIntent none;
        // The parameter type turns a bare Intent::Weather or Intent::Unit into a MaybeIntent,
        // which the expected column requires.
        const auto row
            = [](const char *name, const QString &question, const MaybeIntent &expected) {
                  QTest::newRow(name) << question << expected;
              };

        // Trimming and the empty question
        row("empty", u""_qs, none);
        row("only blanks and line breaks", u"  \n\t\u2028 \r\n"_qs, none);
        row("trimmed before anything else", u"   Weather in Paris\n"_qs,
            Intent::Weather {u"Paris"_qs});

        // Unit conversion
        row("unit words", u"100 celsius to fahrenheit"_qs,
            Intent::Unit {100, u"celsius"_qs, u"fahrenheit"_qs});
        // Unit names are passed on untouched, so whoever converts them has to understand "°F" as
        // well as "C".
        row("degree sign kept as typed", u"100 °F to C"_qs, Intent::Unit {100, u"°F"_qs, u"C"_qs});
        row("russian units, comma decimal", u"1,5 км в мили"_qs,
            Intent::Unit {1.5, u"км"_qs, u"мили"_qs});
        row("convert command", u"please convert 2 lbs to oz"_qs,
            Intent::Unit {2, u"lbs"_qs, u"oz"_qs});
        row("arrow separator", u"3 ft -> in"_qs, Intent::Unit {3, u"ft"_qs, u"in"_qs});
        // The text has the same number, word, "to", word shape as a unit question; the two
        // currency codes make it an exchange lookup.
        row("two currency codes are fx", u"20 usd to eur"_qs,
            Intent::Fx {u"USD"_qs, u"EUR"_qs, 20});
        // 308 nines are just under 1e308 and still fit a double, whose limit is about 1.8e308.
        // Going from km to mm multiplies by 1e6 and overflows, so the question is dropped rather
        // than answered with infinity.
        row("conversion that would overflow is no unit question",
            QString(u'9').repeated(308) + u" km to mm"_qs, none);

        // Local time
        row("time in", u"time in Tokyo"_qs, Intent::Time {u"Tokyo"_qs});
        // Time without a place is still a match; the empty argument is not the same as no intent.
        row("time without a place", u"который час"_qs, Intent::Time {});
        row("russian time cue, trailing question mark", u"Какое время в Токио?"_qs,
            Intent::Time {u"Токио"_qs});
        row("time cue with ё in the place", u"сколько времени в Мальмё"_qs,
            Intent::Time {u"Мальмё"_qs});

        // Definitions
        row("define cue", u"define serendipity"_qs, Intent::Define {u"serendipity"_qs});
        row("what does … mean", u"what does ubiquitous mean"_qs, Intent::Define {u"ubiquitous"_qs});
        row("meaning suffix", u"serendipity meaning"_qs, Intent::Define {u"serendipity"_qs});
        row("russian word is no definition", u"что значит привет"_qs, none);
        row("bare english word", u"serendipity"_qs, Intent::Define {u"serendipity"_qs});
        // A capitalised single word is a definition, whereas two capitalised words, as in "Mira
        // Solvang" below, are a name for the encyclopedia.
        row("bare capitalised word", u"Paris"_qs, Intent::Define {u"Paris"_qs});
        row("stop word", u"hello"_qs, none);
        // Company aliases take precedence over the bare-word rule, or every one-word company name
        // would open a dictionary entry.
        row("equity alias is no word to define", u"apple"_qs, Intent::Equity {u"AAPL"_qs});

        // Sports
        row("score for", u"score for Arsenal"_qs, Intent::Sports {u"Arsenal"_qs});
        row("score suffix", u"Arsenal score"_qs, Intent::Sports {u"Arsenal"_qs});
        row("did the … win", u"did the Lakers win"_qs, Intent::Sports {u"Lakers"_qs});
        row("did the … win?", u"did the Lakers win?"_qs, none);
        // Cues match in any case, but the argument keeps the capitals that were typed.
        row("cyrillic capitals with ё", u"СЧЁТ У ЦСКА"_qs, Intent::Sports {u"ЦСКА"_qs});
        row("decomposed ё", u"сче\u0308т у Спартака"_qs, Intent::Sports {u"Спартака"_qs});
        row("article dropped", u"who won the Super Bowl"_qs, Intent::Sports {u"Super Bowl"_qs});

        // Books, shows, films
        row("book cue", u"книга Мастер и Маргарита"_qs,
            Intent::Media {u"Мастер и Маргарита"_qs, MediaPrefer::Book});
        row("rating suffix", u"Dune rating"_qs, Intent::Media {u"Dune"_qs, MediaPrefer::Auto});
        row("show cue", u"сериал Тьма"_qs, Intent::Media {u"Тьма"_qs, MediaPrefer::Show});

        // Pictures
        row("как выглядит", u"как выглядит жираф"_qs,
            Intent::Image {u"жираф"_qs, ImageMode::Photo});
        row("look like", u"what does a capybara look like"_qs,
            Intent::Image {u"a capybara"_qs, ImageMode::Photo});
        // Cue and suffix are both stripped, and the suffix decides the mode: Meme, although "photo
        // of" alone would give Photo.
        row("meme suffix after cue", u"photo of grumpy cat meme"_qs,
            Intent::Image {u"grumpy cat"_qs, ImageMode::Meme});
        row("gif suffix", u"funny cat gif"_qs, Intent::Image {u"funny cat"_qs, ImageMode::Gif});
        row("quotes stripped", u"picture of «Эйфелева башня»"_qs,
            Intent::Image {u"Эйфелева башня"_qs, ImageMode::Photo});
        // "show" is also a cue for series, as in "show Breaking Bad" further down, so the picture
        // wording has to win here.
        row("show me a picture is a picture", u"show me a picture of cats"_qs,
            Intent::Image {u"cats"_qs, ImageMode::Photo});

        // News
        row("news about", u"news about Tesla"_qs, Intent::News {u"Tesla"_qs});
        row("news word alone", u"news"_qs, Intent::News {u"top stories"_qs});
        row("russian news word alone", u"НОВОСТИ"_qs, Intent::News {u"top stories"_qs});
        row("headlines alone", u"headlines"_qs, Intent::News {u"top stories"_qs});
        // If the shorter cue "новости" were taken first, the query would come out as "про выборы".
        row("longest cue first", u"Новости про выборы"_qs, Intent::News {u"выборы"_qs});
        // Both a news and a weather word are present. News wins, and the weather word becomes its
        // query.
        row("news before weather", u"новости погоды"_qs, Intent::News {u"погоды"_qs});

        // Weather
        row("russian weather with case ending", u"погода в Москве"_qs,
            Intent::Weather {u"Москве"_qs});
        // The place comes back as typed, capitals and case ending included. CityQueryNormalizer is
        // what maps forms like "Москве" to Moscow.
        row("cyrillic capitals", u"ПОГОДА В МОСКВЕ"_qs, Intent::Weather {u"МОСКВЕ"_qs});
        row("decomposed ё in the place", u"погода в Мальме\u0308"_qs,
            Intent::Weather {u"Мальмё"_qs});
        row("weather alone", u"weather"_qs, Intent::Weather {});
        // Everything after the cue is kept, so the hint may carry words such as "tomorrow" that
        // are no part of the place.
        row("hint runs on", u"weather in new york tomorrow"_qs,
            Intent::Weather {u"new york tomorrow"_qs});
        row("fallback preposition", u"rain in London tomorrow"_qs,
            Intent::Weather {u"London tomorrow"_qs});
        row("forecast for", u"forecast for Oslo"_qs, Intent::Weather {u"Oslo"_qs});
        row("forecast", u"forecast Berlin"_qs, Intent::Weather {u"Berlin"_qs});
        // "what is" also opens encyclopedia questions, as in the WHO row below, so the weather
        // word has to be seen first.
        row("no place", u"what is the weather"_qs, Intent::Weather {});
        // Taking the "в" in "завтра" for the preposition would give the place "тра".
        row("в inside a word is no preposition", u"дождь завтра"_qs, Intent::Weather {});

        // Currencies
        row("code pair", u"USD/SEK"_qs, Intent::Fx {u"USD"_qs, u"SEK"_qs, 1});
        // Lower-case codes are accepted and come back in upper case; without a number, as in the
        // row above, the amount is 1.
        row("code pair with amount", u"100 usd/eur"_qs, Intent::Fx {u"USD"_qs, u"EUR"_qs, 100});
        row("russian case forms", u"100 долларов в рублях"_qs,
            Intent::Fx {u"USD"_qs, u"RUB"_qs, 100});
        row("one currency with exchange word", u"курс евро"_qs,
            Intent::Fx {u"EUR"_qs, u"SEK"_qs, 1});
        // A single currency is quoted in SEK, as in the euro rows, but the rouble is quoted in
        // USD.
        row("rouble quoted in dollars", u"курс рубля"_qs, Intent::Fx {u"RUB"_qs, u"USD"_qs, 1});
        row("cyrillic capitals fx", u"КУРС ЕВРО"_qs, Intent::Fx {u"EUR"_qs, u"SEK"_qs, 1});
        // 1 followed by 400 zeros is 1e400, beyond the range of a double. Unlike the overflowing
        // unit question, the lookup survives with the default amount of 1.
        row("amount that is not finite counts as none",
            u"1"_qs + QString(u'0').repeated(400) + u" usd to eur"_qs,
            Intent::Fx {u"USD"_qs, u"EUR"_qs, 1});
        // "exchange" asks for a rate and "fraud" contains "aud", so matching codes inside words
        // would give AUD here.
        row("currency inside a word is no currency", u"exchange fraud alert"_qs, none);
        row("code glued to the amount", u"convert 20usd"_qs, Intent::Fx {u"USD"_qs, u"SEK"_qs, 20});

        // Places
        row("where is", u"where is Machu Picchu"_qs, Intent::Place {u"Machu Picchu"_qs});
        row("map phrase", u"Эрмитаж на карте"_qs, Intent::Place {u"Эрмитаж"_qs});

        // Equities
        row("company alias", u"Tesla"_qs, Intent::Equity {u"TSLA"_qs});
        row("crypto word", u"bitcoin price"_qs, Intent::Equity {u"BTC-USD"_qs});
        row("ticker with equity word", u"AAPL stock"_qs, Intent::Equity {u"AAPL"_qs});
        // "курс" also introduces currency rates, but btc leads to the equity lookup under its
        // symbol BTC-USD.
        row("bitcoin phrase", u"курс btc"_qs, Intent::Equity {u"BTC-USD"_qs});
        // Alone, the capitals are taken as a ticker. In the sentence below the same word is passed
        // over and the "what is" cue decides.
        row("rejected ticker alone", u"WHO"_qs, Intent::Equity {u"WHO"_qs});
        row("rejected ticker in a sentence", u"what is the WHO doing about measles today"_qs,
            Intent::Wiki {u"the WHO doing about measles today"_qs});
        row("capital I in a sentence", u"I need to buy milk"_qs, none);
        row("AM in a sentence", u"Remind me at 9 AM"_qs, none);
        row("ticker after a capital I", u"I think NVDA is up"_qs, Intent::Equity {u"NVDA"_qs});
        // "teeth" contains "eth", which must stand as its own word to count.
        row("crypto word inside a word", u"brush teeth every day"_qs, none);

        // Encyclopedia
        row("who is", u"who is Tomas Ellery"_qs, Intent::Wiki {u"Tomas Ellery"_qs});
        row("кто такой", u"кто такой Тимур Карвин"_qs, Intent::Wiki {u"Тимур Карвин"_qs});
        row("wikipedia first", u"wikipedia Mira Solvang"_qs, Intent::Wiki {u"Mira Solvang"_qs});
        // The word works as a cue only in front of the name.
        row("wikipedia last", u"Mira Solvang wikipedia"_qs, none);
        row("bare name", u"Mira Solvang"_qs, Intent::Wiki {u"Mira Solvang"_qs});
        // A lower-case particle between capitalised words is allowed, while a name all in lower
        // case gives nothing.
        row("bare name with particle", u"Ilse van Brandvik"_qs,
            Intent::Wiki {u"Ilse van Brandvik"_qs});
        row("lower-case name", u"mira solvang"_qs, none);
        // The question is composed before its argument is cut out, so e plus U+0301 is returned as
        // the single letter é.
        row("decomposed accent comes back composed", u"Cafe\u0301 de Flore"_qs,
            Intent::Wiki {u"Café de Flore"_qs});
        row("russian cue with capital Ё", u"Расскажи про Ёжика"_qs, Intent::Wiki {u"Ёжика"_qs});
    }

    void classify()
    {
        QFETCH(QString, question);
        QFETCH(MaybeIntent, expected);
        QCOMPARE(StructuredWidgetIntent::classify(question), expected);
    }

    // With the personal agent on, a to-do that only looks like a name, a word or a show title is
    // left to the agent, and so is an encyclopedia cue followed by the agent's own words; the
    // encyclopedia named, other cues and the other kinds are read as before.
    void taskCapturesLeftToTheAgent_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<MaybeIntent>("matched"); // while task captures may match
        QTest::addColumn<MaybeIntent>("leftToAgent");
        // Wraps the name in the column's exact type, which the stream operator of a data row
        // needs.
        const auto wiki = [](const QString &name) { return MaybeIntent(Intent::Wiki {name}); };
        const MaybeIntent none;
        QTest::newRow("a bare name") << u"Call Mom"_qs << wiki(u"Call Mom"_qs) << none;
        QTest::newRow("three capitals")
            << u"Pay Rent Tomorrow"_qs << wiki(u"Pay Rent Tomorrow"_qs) << none;
        QTest::newRow("buy") << u"Buy Milk"_qs << wiki(u"Buy Milk"_qs) << none;
        QTest::newRow("show tasks")
            << u"Show Tasks"_qs << MaybeIntent(Intent::Media {u"Tasks"_qs, MediaPrefer::Show})
            << none;
        // Rows with the same value in both columns show what the option must leave alone.
        QTest::newRow("an explicit cue stays")
            << u"wikipedia Call Mom"_qs << wiki(u"Call Mom"_qs) << wiki(u"Call Mom"_qs);
        // The cue "What's" is not enough once the agent's own words follow, but naming the
        // encyclopedia, as in the next row, still is.
        QTest::newRow("a cue before the agent's words")
            << u"What's on my calendar tomorrow?"_qs << wiki(u"on my calendar tomorrow"_qs) << none;
        QTest::newRow("the encyclopedia named with the agent's words")
            << u"wikipedia calendar"_qs << wiki(u"calendar"_qs) << wiki(u"calendar"_qs);
        QTest::newRow("a name that is no to-do")
            << u"Mira Solvang"_qs << wiki(u"Mira Solvang"_qs) << wiki(u"Mira Solvang"_qs);
        QTest::newRow("a show that is no to-do")
            << u"show Breaking Bad"_qs
            << MaybeIntent(Intent::Media {u"Breaking Bad"_qs, MediaPrefer::Show})
            << MaybeIntent(Intent::Media {u"Breaking Bad"_qs, MediaPrefer::Show});
        QTest::newRow("a bare word")
            << u"serendipity"_qs << MaybeIntent(Intent::Define {u"serendipity"_qs})
            << MaybeIntent(Intent::Define {u"serendipity"_qs});
    }

    void taskCapturesLeftToTheAgent()
    {
        QFETCH(QString, question);
        QFETCH(MaybeIntent, matched);
        QFETCH(MaybeIntent, leftToAgent);
        // Called without the option, so this also pins the default: task captures may match.
        QCOMPARE(Intent::classify(question), matched);
        QCOMPARE(Intent::classify(question, Intent::TaskCaptures::LeftToAgent), leftToAgent);
    }

    void parseAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("comma decimal") << u"1,5 евро"_qs << std::optional<double>(1.5);
        QTest::newRow("whole") << u"100 usd"_qs << std::optional<double>(100);
        // Reading stops at the second point, and the point counts as a decimal sign even under the
        // comma-decimal locale set in initTestCase.
        QTest::newRow("only the first fraction") << u"12.5.3"_qs << std::optional<double>(12.5);
        QTest::newRow("first number only") << u"2 to 3 usd"_qs << std::optional<double>(2);
        QTest::newRow("no digits") << u"dollars"_qs << std::optional<double>();
        // 400 nines overflow a double, and the result is an empty optional rather than infinity.
        QTest::newRow("not finite") << QString(u'9').repeated(400) << std::optional<double>();
        // Only ASCII digits count, although Unicode classes the Arabic-Indic three as a digit too.
        QTest::newRow("digits of another script") << u"٣ dollars"_qs << std::optional<double>();
    }

    void parseAmount()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(StructuredWidgetIntent::parseAmount(text), expected);
    }

    // The classifier is called from any thread; its shared tables and compiled patterns must
    // give every thread the answer a single thread gets.
    void sameAnswersFromManyThreads()
    {
        const QStringList questions = {
            u"погода в Москве"_qs,
            u"100 celsius to fahrenheit"_qs,
            u"time in Tokyo"_qs,
            u"100 долларов в рублях"_qs,
            u"who is Tomas Ellery"_qs,
            u"Какое время в Токио?"_qs,
            u"photo of grumpy cat meme"_qs,
            u"I think NVDA is up"_qs,
            u"Mira Solvang"_qs,
            u"СЧЁТ У ЦСКА"_qs,
            u"serendipity meaning"_qs,
            u"I need to buy milk"_qs,
        };
        constexpr int ThreadCount = 4;
        constexpr int Rounds = 200;
        // Sized before any thread starts, so the outer vector never reallocates. Each thread
        // appends only to its own inner vector, which is why no lock is needed.
        std::vector<std::vector<MaybeIntent>> answers(ThreadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < ThreadCount; ++t) {
            // t is captured by value because the loop goes on changing it. The two references stay
            // valid since the threads are joined before the function ends.
            threads.emplace_back([&questions, &answers, t] {
                for (int round = 0; round < Rounds; ++round) {
                    for (const QString &question : questions)
                        answers[t].push_back(StructuredWidgetIntent::classify(question));
                }
            });
        }
        // All joins come before the first QCOMPARE. A failing QCOMPARE returns from the function,
        // and destroying a thread that is still joinable would terminate the process.
        for (std::thread &thread : threads)
            thread.join();

        // Each thread stored 200 rounds of 12 answers in question order, so question 5 of round 3
        // sits at 3 * 12 + 5 = 41. The expected answers are computed only now, so when this slot
        // runs alone the threads make the first calls and set up the shared tables under
        // contention.
        for (qsizetype i = 0; i < questions.size(); ++i) {
            const MaybeIntent expected = StructuredWidgetIntent::classify(questions.at(i));
            for (int t = 0; t < ThreadCount; ++t) {
                for (int round = 0; round < Rounds; ++round)
                    QCOMPARE(answers[t][round * questions.size() + i], expected);
            }
        }
    }

    void jsonFormNamesKindAndArguments()
    {
        const Intent image = Intent::Image {u"cats"_qs, ImageMode::Gif};
        // QJsonObject keeps its keys sorted, so "mode" precedes "query" in the text whatever order
        // they were inserted in.
        QCOMPARE(JsonCoding::compact(image.toJson()),
                 QByteArray(R"({"kind":"image","mode":"gif","query":"cats"})"));
        // A missing place leaves its key out altogether instead of writing null or an empty
        // string.
        QCOMPARE(JsonCoding::compact(Intent(Intent::Weather {}).toJson()),
                 QByteArray(R"({"kind":"weather"})"));
        QCOMPARE(Intent(Intent::Media {}).kind(), WidgetKind::Media);
    }
};

// Generates a main with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStructuredWidgetIntent)
#include "tst_structuredwidgetintent.moc"
