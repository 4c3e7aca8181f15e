#include "Widgets/StructuredWidgetIntent.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <clocale>
#include <cmath>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The classifier runs on every question the user types or pastes, so random text of any shape
// must come back with an answer: no crash, no endless matching, no non-finite number.
constexpr auto FuzzBudget = 2500ms;
constexpr int MaxIterations = 200000;
// Far beyond any input's time; only a matcher that never ends reaches it.
constexpr auto HangDeadline = 60s;
constexpr quint32 Seed = 20260302;

// Pieces the random questions are made of: every script and character class the matchers
// look at, the classifier's own cue words, and malformed UTF-16.
const QStringList &pieces()
{
    static const QStringList list = {
        u"a"_qs,
        u"Z"_qs,
        u"I"_qs,
        u"AM"_qs,
        u"AAPL"_qs,
        u"USD"_qs,
        u"ё"_qs,
        u"Ё"_qs,
        u"й"_qs,
        u"ж"_qs,
        u"Щ"_qs,
        u"0"_qs,
        u"7"_qs,
        u"42"_qs,
        u"1,5"_qs,
        u"3.14"_qs,
        u"٣"_qs,
        u"$"_qs,
        u"€"_qs,
        u"£"_qs,
        u"¥"_qs,
        u"₽"_qs,
        u"°"_qs,
        u"µ"_qs,
        u"→"_qs,
        u"->"_qs,
        u"\u0301"_qs,
        u"\u0308"_qs,
        u"\u0306"_qs,
        u"\u200D"_qs,
        u"😀"_qs,
        u"𝔸"_qs,
        u"🇷🇺"_qs,
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QString(QChar(0)),
        u" "_qs,
        u"\t"_qs,
        u"\n"_qs,
        u"\r\n"_qs,
        u"\u00A0"_qs,
        u"\u2028"_qs,
        u"."_qs,
        u","_qs,
        u"?"_qs,
        u"!"_qs,
        u"/"_qs,
        u"-"_qs,
        u"«"_qs,
        u"»"_qs,
        u"\""_qs,
        u"'"_qs,
        u"погода в "_qs,
        u"weather in "_qs,
        u" to "_qs,
        u" в "_qs,
        u"usd"_qs,
        u"рублях"_qs,
        u"курс "_qs,
        u"who is "_qs,
        u"news about "_qs,
        u"convert "_qs,
        u"forecast for "_qs,
        u"время в "_qs,
        u" на карте"_qs,
        u"did the "_qs,
        u" win"_qs,
        u" score"_qs,
        u"photo of "_qs,
        u" meme"_qs,
        u"wikipedia"_qs,
        u"km"_qs,
        u"миль"_qs,
        u"°F"_qs,
        u"show me "_qs,
        u"что значит "_qs,
        u"eth "_qs,
    };
    return list;
}

QString randomQuestion(QRandomGenerator &random)
{
    // Mostly question-sized, now and then a long paste.
    const bool longPaste = random.bounded(50) == 0;
    const int count = longPaste ? random.bounded(500, 6000) : random.bounded(1, 24);
    QString text;
    for (int i = 0; i < count; ++i) {
        if (random.bounded(4) == 0) {
            // any code point, surrogates and unassigned ones included
            const char32_t cp = random.bounded(0x110000);
            text += QString::fromUcs4(&cp, 1);
        } else {
            text += pieces().at(random.bounded(pieces().size()));
        }
    }
    return text;
}

QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += u"\\u%1"_qs.arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// A lookup may carry only finite numbers and non-empty arguments.
QString problemWith(const StructuredWidgetIntent &intent)
{
    if (const auto *fx = intent.as<StructuredWidgetIntent::Fx>()) {
        if (!fx->amount || !std::isfinite(*fx->amount))
            return u"fx amount missing or not finite"_qs;
        if (fx->base.size() != 3 || fx->quote.size() != 3)
            return u"fx code is not three letters"_qs;
    }
    if (const auto *unit = intent.as<StructuredWidgetIntent::Unit>()) {
        if (!std::isfinite(unit->value))
            return u"unit value not finite"_qs;
    }
    if (intent.toJson().value(u"kind"_qs).toString().isEmpty())
        return u"no kind word"_qs;
    return {};
}

} // namespace

class TestClassifierFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void randomQuestionsAlwaysGetAnAnswer()
    {
        QMutex mutex;
        QString current;
        QString failure;
        int iterations = 0;
        std::atomic<bool> done = false;

        // The worker classifies; this thread only watches for a matcher that never returns.
        std::thread worker([&] {
            QRandomGenerator random(Seed);
            QElapsedTimer budget;
            budget.start();
            for (int i = 0; i < MaxIterations && budget.elapsed() < FuzzBudget.count(); ++i) {
                const QString question = randomQuestion(random);
                {
                    QMutexLocker lock(&mutex);
                    current = question;
                }
                const auto amount = StructuredWidgetIntent::parseAmount(question);
                const auto intent = StructuredWidgetIntent::classify(question);
                QString problem;
                if (amount && !std::isfinite(*amount))
                    problem = u"amount not finite"_qs;
                else if (intent)
                    problem = problemWith(*intent);
                if (!problem.isEmpty()) {
                    QMutexLocker lock(&mutex);
                    failure = problem + u" for \""_qs + escaped(question) + u'"';
                    break;
                }
                iterations = i + 1;
            }
            done = true;
        });

        QElapsedTimer watch;
        watch.start();
        while (!done && watch.elapsed() < std::chrono::milliseconds(HangDeadline).count())
            std::this_thread::sleep_for(10ms);
        if (!done) {
            QMutexLocker lock(&mutex);
            qFatal("classifier did not return for \"%s\"", qPrintable(escaped(current)));
        }
        worker.join();

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(iterations > 0);
        qInfo("%d random questions classified", iterations);
    }

    void longPastesAreHandled_data()
    {
        QTest::addColumn<QString>("text");
        // Shapes that make backtracking matchers slow: long runs of digits, letters, capitals
        // and repeated cue words.
        QTest::newRow("digits") << QString(u'1').repeated(100000);
        QTest::newRow("number then letters")
            << u"1 "_qs + QString(u'a').repeated(100000) + u" to"_qs;
        QTest::newRow("capitals") << u"I "_qs.repeated(50000);
        QTest::newRow("prepositions") << u"в "_qs.repeated(50000);
        QTest::newRow("weather words") << u"погода в "_qs.repeated(10000);
        QTest::newRow("combining marks") << u"е\u0308"_qs.repeated(50000);
        QTest::newRow("time cue then marks") << u"время в "_qs + u"a\u0301"_qs.repeated(50000);
    }

    void longPastesAreHandled()
    {
        QFETCH(QString, text);
        // Only the absence of a crash is checked; the watchdog above guards against endless
        // matching on random text, these shapes are deterministic and return at once.
        const auto intent = StructuredWidgetIntent::classify(text);
        if (intent)
            QVERIFY(problemWith(*intent).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestClassifierFuzz)
#include "tst_classifierfuzz.moc"
