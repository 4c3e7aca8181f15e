/*
 * Checks the lookups that turn typed words into stock symbols, currency codes and team names. Each
 * _data slot fills a table, and Qt Test runs the slot of the same name once per row, which passes
 * the text to the lookup and compares the whole result. A miss looks different in each: the equity
 * lookup gives an empty optional, the currency lookup an empty list, and the team lookup the query
 * itself, trimmed. initTestCase switches the process to a Russian locale before the other slots
 * run.
 */
#include "Widgets/EquitySymbolAliases.h"
#include "Widgets/FxCurrencyAliases.h"
#include "Widgets/FxCurrencyCatalog.h"
#include "Widgets/SportsTeamAliases.h"

#include <QLocale>
#include <QtTest>
#include <clocale>

using FxCurrencyAliases::Matching;

// Makes the enum known to Qt's metatype system, through which the data table stores and fetches
// the matching column.
Q_DECLARE_METATYPE(Matching)

// The widget vocabulary: equity, currency and team words and what they stand for.
class TestAliasTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The C locale and Qt's default locale are separate settings, so both are set. On Unix the
        // QCoreApplication constructor also sets the C locale; this slot runs after it, so the
        // value set here stays.
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void equitySymbols_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("symbol");
        // A row value must have exactly its column's type, so a bare QString would not fit the
        // optional column.
        const auto symbol = [](const QString &s) { return std::optional<QString>(s); };
        const QString filler = u"zzzzzzzzzzzzzzz"_qs; // 15 characters holding no alias

        QTest::newRow("longer alias first") << u"NVIDIA"_qs << symbol(u"NVDA"_qs);
        // The text also contains "nasdaq", which alone means ^IXIC, so the longer alias has to win
        // over the shorter one.
        QTest::newRow("nasdaq 100") << u"nasdaq 100"_qs << symbol(u"^NDX"_qs);
        QTest::newRow("nasdaq") << u"nasdaq"_qs << symbol(u"^IXIC"_qs);
        QTest::newRow("cyrillic capitals") << u"ТЕСЛА"_qs << symbol(u"TSLA"_qs);
        QTest::newRow("inside a short text") << u"s&p 500 today"_qs << symbol(u"^GSPC"_qs);
        // 15 + 7 + 13 = 35 characters with the alias starting at index 16. The next row is also 35
        // characters long but opens with the alias and does match, so position decides here, not
        // length alone.
        QTest::newRow("too far inside a long text")
            << filler + u" apple "_qs + filler.left(13) << std::optional<QString>();
        QTest::newRow("followed by a question mark in a long text")
            << u"apple? "_qs + filler + filler.left(13) << symbol(u"AAPL"_qs);
        QTest::newRow("whole word inside a text") << u"dia today"_qs << symbol(u"DIA"_qs);
        QTest::newRow("after punctuation") << u"price:tesla!"_qs << symbol(u"TSLA"_qs);
        // "Claudia" and "India" both end in "dia", which resolves to DIA when it stands as a word
        // of its own.
        QTest::newRow("ending a word") << u"who is Claudia"_qs << std::optional<QString>();
        QTest::newRow("inside a word") << u"tell me about India"_qs << std::optional<QString>();
        QTest::newRow("starting a word") << u"what is metadata"_qs << std::optional<QString>();
        QTest::newRow("followed by a digit") << u"spy2 fund"_qs << std::optional<QString>();
        QTest::newRow("inside a Cyrillic word") << u"дауншифтинг"_qs << std::optional<QString>();
        QTest::newRow("blanks around") << u" \n apple\t"_qs << symbol(u"AAPL"_qs);
        QTest::newRow("only blanks") << u" \n "_qs << std::optional<QString>();
        QTest::newRow("no alias") << u"bread"_qs << std::optional<QString>();
    }

    void equitySymbols()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, symbol);
        QCOMPARE(EquitySymbolAliases::resolve(text), symbol);
    }

    void currencyCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Matching>("matching");
        QTest::addColumn<QStringList>("codes");
        const auto anywhere = Matching::Anywhere;
        const auto wholeWords = Matching::LatinWholeWords;

        QTest::newRow("russian case forms")
            << u"100 долларов в рублях"_qs << anywhere << QStringList {u"USD"_qs, u"RUB"_qs};
        // Each word gives one code, however many shorter aliases it may contain.
        QTest::newRow("longest alias at a position")
            << u"20 euros in dollars"_qs << anywhere << QStringList {u"EUR"_qs, u"USD"_qs};
        QTest::newRow("repeated mention once")
            << u"usd and dollars"_qs << anywhere << QStringList {u"USD"_qs};
        // Only neighbouring repeats merge: the second USD stays because EUR stands between the
        // two, while "usd and dollars" above gives a single USD.
        QTest::newRow("runs of mentions") << u"dollars, euros, dollars"_qs << anywhere
                                          << QStringList {u"USD"_qs, u"EUR"_qs, u"USD"_qs};
        QTest::newRow("short alias inside accepted one")
            << u"rubles for kronor"_qs << anywhere << QStringList {u"RUB"_qs, u"SEK"_qs};
        // Anywhere matches plain contained text, so "country" yields TRY from its last three
        // letters and "fraud" yields AUD. The whole-word rows below expect nothing from the same
        // words.
        QTest::newRow("word carries a code")
            << u"country"_qs << anywhere << QStringList {u"TRY"_qs};
        QTest::newRow("fraud carries a code") << u"fraud"_qs << anywhere << QStringList {u"AUD"_qs};
        QTest::newRow("upper case not matched") << u"USD"_qs << anywhere << QStringList {};
        QTest::newRow("whole words: no code in a word")
            << u"country fraud risk"_qs << wholeWords << QStringList {};
        QTest::newRow("whole words: codes as words")
            << u"100 usd to eur"_qs << wholeWords << QStringList {u"USD"_qs, u"EUR"_qs};
        // A digit does not count as part of the word here, unlike in the equity row "spy2 fund",
        // where it blocks the match.
        QTest::newRow("whole words: amount glued to code")
            << u"20usd"_qs << wholeWords << QStringList {u"USD"_qs};
        // Russian words change their endings, so Cyrillic aliases match as contained text in this
        // mode too; only Latin ones need word boundaries.
        QTest::newRow("whole words: cyrillic still by contained text")
            << u"100 долларов в рублях"_qs << wholeWords << QStringList {u"USD"_qs, u"RUB"_qs};
    }

    void currencyCodes()
    {
        QFETCH(QString, text);
        QFETCH(Matching, matching);
        QFETCH(QStringList, codes);
        QCOMPARE(FxCurrencyAliases::codesInOrder(text, matching), codes);
    }

    void currencyCatalog()
    {
        const QSet<QString> &iso = FxCurrencyAliases::isoCodes();
        // Both sizes are exact, so adding or removing a currency means changing these numbers as
        // well. 32 - 29 leaves room for three catalog entries beyond the ISO set.
        QCOMPARE(iso.size(), 29);
        const QStringList &catalog = FxCurrencyCatalog::codes();
        QCOMPARE(catalog.size(), 32);
        for (const QString &code : iso)
            QVERIFY2(catalog.contains(code), qPrintable(code));
        for (const char16_t *catalogOnly : {u"IDR", u"MYR", u"PHP"})
            QVERIFY(!iso.contains(QString::fromUtf16(catalogOnly)));

        // The code is compared without regard to case, so a listed one adds no second entry.
        QCOMPARE(FxCurrencyCatalog::ensureListed(u"usd"_qs), catalog);
        const QStringList withXyz = FxCurrencyCatalog::ensureListed(u"xyz"_qs);
        QCOMPARE(withXyz.size(), 33);
        // indexOf gives -1 for an absent code and the right side is at least 0, so this also fails
        // if XYZ was not inserted or not put in upper case.
        QCOMPARE(withXyz.indexOf(u"XYZ"_qs), withXyz.indexOf(u"USD"_qs) + 1);
        QCOMPARE(withXyz.last(), u"ZAR"_qs);
    }

    void sportsTeams_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("team");
        QTest::newRow("blanks around") << u"  Lakers "_qs << u"Los Angeles Lakers"_qs;
        QTest::newRow("cyrillic capitals and spaces")
            << u"ЧИКАГО   БУЛЛС"_qs << u"Chicago Bulls"_qs;
        QTest::newRow("spurs fc") << u"spurs fc"_qs << u"Tottenham"_qs;
        QTest::newRow("spurs") << u"spurs"_qs << u"San Antonio Spurs"_qs;
        QTest::newRow("alias at the start") << u"spurs game tonight"_qs << u"San Antonio Spurs"_qs;
        // "celtics" has seven letters and "lakers" six, so length beats the order in the text.
        QTest::newRow("longer alias first") << u"lakers vs celtics"_qs << u"Boston Celtics"_qs;
        QTest::newRow("two-word alias") << u"manchester united fans"_qs << u"Manchester United"_qs;
        QTest::newRow("two-word alias inside") << u"did man city win"_qs << u"Manchester City"_qs;
        // A query without an alias comes back as it is, so callers get a usable name either way.
        QTest::newRow("whole words only") << u"different"_qs << u"different"_qs;
        QTest::newRow("punctuation is part of the word") << u"Lakers!"_qs << u"Lakers!"_qs;
        // The query spells å as a plus a combining ring. QString compares code units, so the
        // result must hold the composed letter to equal the expected name.
        QTest::newRow("decomposed å") << u"Djurga\u030Arden"_qs << u"Djurgården"_qs;
        QTest::newRow("empty") << u""_qs << u""_qs;
        QTest::newRow("only blanks") << u" \n "_qs << u""_qs;
    }

    void sportsTeams()
    {
        QFETCH(QString, query);
        QFETCH(QString, team);
        QCOMPARE(SportsTeamAliases::resolve(query), team);
    }

    void containsSequence()
    {
        const QStringList words = {u"go"_qs, u"man"_qs, u"city"_qs};
        QVERIFY(SportsTeamAliases::containsSequence(words, {u"man"_qs, u"city"_qs}));
        QVERIFY(!SportsTeamAliases::containsSequence(words, {u"city"_qs, u"man"_qs}));
        // An empty sequence counts as not contained, although a plain matching loop would find it
        // at every position.
        QVERIFY(!SportsTeamAliases::containsSequence(words, {}));
        QVERIFY(!SportsTeamAliases::containsSequence({u"man"_qs}, {u"man"_qs, u"city"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestAliasTables)
#include "tst_aliastables.moc"
