#include "Widgets/Payloads/EquityChartPeriod.h"
#include "Widgets/Payloads/EquityPayload.h"
#include "Widgets/Payloads/FxPayload.h"
#include "Widgets/Payloads/ImagePayload.h"
#include "Widgets/Payloads/SportsPayload.h"
#include "Widgets/Payloads/UnitPayload.h"

#include "Platform/Files/JsonCoding.h"

#include "FakeClock.h"

#include <QLocale>
#include <QtTest>
#include <clocale>

Q_DECLARE_METATYPE(SportsPayload)
Q_DECLARE_METATYPE(ImagePayload)

namespace {

QJsonObject parse(const char *json)
{
    return JsonCoding::parseObject(QByteArray(json)).value();
}

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// The card records' own texts (summaries, titles, credit lines, download names), number formats
// and stored forms; the card model's tests cover what every record shares. Run under a Russian
// locale, whose comma decimals must never reach a summary.
class TestPayloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        std::setlocale(LC_ALL, "ru_RU.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void fxShortAnswer_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<std::optional<double>>("converted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount and conversion")
            << 9.17 << std::optional<double>(20) << std::optional<double>(183.4)
            << u"20.00 USD = 183.40 SEK (1 USD = 9.1700 SEK)."_qs;
        QTest::newRow("amount without conversion")
            << 9.17 << std::optional<double>(20) << std::optional<double>()
            << u"1 USD = 9.1700 SEK."_qs;
        QTest::newRow("tiny rate") << 0.00004 << std::optional<double>() << std::optional<double>()
                                   << u"1 USD = 0.0000 SEK."_qs;
        QTest::newRow("ties round to even, no grouping")
            << 10.0 << std::optional<double>(0.125) << std::optional<double>(1234567.125)
            << u"0.12 USD = 1234567.12 SEK (1 USD = 10.0000 SEK)."_qs;
    }

    void fxShortAnswer()
    {
        QFETCH(double, rate);
        QFETCH(std::optional<double>, amount);
        QFETCH(std::optional<double>, converted);
        QFETCH(QString, expected);
        const FxPayload payload {.base = u"USD"_qs,
                                 .quote = u"SEK"_qs,
                                 .rate = rate,
                                 .amount = amount,
                                 .converted = converted};
        QCOMPARE(payload.shortAnswer(), expected);
    }

    void fxCoding()
    {
        ScopedFakeClock clock;
        const FxPayload full {.base = u"EUR"_qs,
                              .quote = u"SEK"_qs,
                              .rate = 11.25,
                              .amount = 3,
                              .converted = 33.75,
                              .sourceURL = QUrl(u"https://example.com/convert?from=EUR&to=SEK"_qs)};
        QCOMPARE(full.fetchedAt, clock.now());
        QCOMPARE(FxPayload::fromJson(full.toJson()), full);
        QCOMPARE(qHash(*FxPayload::fromJson(full.toJson())), qHash(full));

        const FxPayload bare {.base = u"EUR"_qs, .quote = u"SEK"_qs, .rate = 11.25};
        QCOMPARE(
            sortedKeys(bare.toJson()),
            (QStringList {u"base"_qs, u"fetchedAt"_qs, u"quote"_qs, u"rate"_qs, u"schema"_qs}));
        QCOMPARE(bare.toJson().value(u"schema"_qs).toString(), u"fx.v1"_qs);

        const auto withNulls = FxPayload::fromJson(parse(
            R"({"schema":"fx.v0","base":"EUR","quote":"SEK","rate":11,"fetchedAt":800000000,
                "amount":null,"converted":null,"sourceURL":null,"extra":true})"));
        QVERIFY(withNulls);
        QCOMPARE(withNulls->schema, u"fx.v0"_qs);
        QVERIFY(!withNulls->amount && !withNulls->sourceURL);
    }

    void fxStrictDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("rate missing")
            << QByteArray(R"({"schema":"fx.v1","base":"EUR","quote":"SEK","fetchedAt":1})");
        QTest::newRow("base not a string")
            << QByteArray(R"({"schema":"fx.v1","base":1,"quote":"SEK","rate":1,"fetchedAt":1})");
        QTest::newRow("amount not a number") << QByteArray(
            R"({"schema":"fx.v1","base":"EUR","quote":"SEK","rate":1,"fetchedAt":1,"amount":"2"})");
        QTest::newRow("date not a number") << QByteArray(
            R"({"schema":"fx.v1","base":"EUR","quote":"SEK","rate":1,"fetchedAt":"2026"})");
        QTest::newRow("schema missing")
            << QByteArray(R"({"base":"EUR","quote":"SEK","rate":1,"fetchedAt":1})");
    }

    void fxStrictDecoding()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!FxPayload::fromJson(JsonCoding::parseObject(json).value(), &error));
        QVERIFY(!error.isEmpty());
    }

    void sportsShortAnswer_data()
    {
        QTest::addColumn<SportsPayload>("payload");
        QTest::addColumn<QString>("expected");
        const SportsPayload base {
            .homeTeam = u"Arsenal"_qs, .awayTeam = u"Chelsea"_qs, .status = u"FT"_qs};

        SportsPayload full = base;
        full.homeScore = u"2"_qs;
        full.awayScore = u"1"_qs;
        full.venue = u"Emirates Stadium"_qs;
        QTest::newRow("score, status, venue")
            << full << u"Arsenal 2–1 Chelsea (FT) · Emirates Stadium."_qs;

        SportsPayload scheduled = base;
        scheduled.status = u"Scheduled"_qs;
        QTest::newRow("no scores") << scheduled << u"Arsenal vs Chelsea (Scheduled)."_qs;

        SportsPayload oneScore = base;
        oneScore.homeScore = u"3"_qs;
        QTest::newRow("one score absent") << oneScore << u"Arsenal vs Chelsea (FT)."_qs;

        SportsPayload nilNil = base;
        nilNil.homeScore = nilNil.awayScore = u"0"_qs;
        nilNil.venue = u""_qs;
        QTest::newRow("0–0, empty venue") << nilNil << u"Arsenal 0–0 Chelsea (FT)."_qs;

        SportsPayload venueWithStop = base;
        venueWithStop.venue = u"Stamford Br."_qs;
        QTest::newRow("venue ends with a stop")
            << venueWithStop << u"Arsenal vs Chelsea (FT) · Stamford Br."_qs;

        SportsPayload awayWithStop = base;
        awayWithStop.status = u""_qs;
        awayWithStop.awayTeam = u"Chelsea F.C."_qs;
        QTest::newRow("no status, away ends with a stop")
            << awayWithStop << u"Arsenal vs Chelsea F.C."_qs;
    }

    void sportsShortAnswer()
    {
        QFETCH(SportsPayload, payload);
        QFETCH(QString, expected);
        QCOMPARE(payload.shortAnswer(), expected);
    }

    void sportsCoding()
    {
        ScopedFakeClock clock;
        const SportsPayload minimal {
            .homeTeam = u"A"_qs, .awayTeam = u"B"_qs, .status = u"FT"_qs, .queryTeam = u"A"_qs};
        QCOMPARE(sortedKeys(minimal.toJson()),
                 (QStringList {u"awayTeam"_qs, u"fetchedAt"_qs, u"homeTeam"_qs, u"periodLines"_qs,
                               u"queryTeam"_qs, u"schema"_qs, u"status"_qs}));
        QCOMPARE(SportsPayload::fromJson(minimal.toJson()), minimal);

        SportsPayload full = minimal;
        full.homeScore = u"1"_qs;
        full.awayScore = u"0"_qs;
        full.homeBadgeURL = QUrl(u"https://example.com/a.png"_qs);
        full.league = u"Allsvenskan"_qs;
        full.periodLines = {u"1st: 1–0"_qs, u"2nd: 0–0"_qs};
        full.sourceURL = QUrl(u"https://example.com/event/1"_qs);
        QCOMPARE(SportsPayload::fromJson(full.toJson()), full);

        // Tolerant decoding: only the two teams are needed.
        clock.advance(std::chrono::hours(1));
        const auto decoded = SportsPayload::fromJson(parse(R"({"homeTeam":"A","awayTeam":"B"})"));
        QVERIFY(decoded);
        QCOMPARE(decoded->schema, u"sports.v1"_qs);
        QCOMPARE(decoded->status, u"FT"_qs);
        QVERIFY(decoded->periodLines.isEmpty());
        QCOMPARE(decoded->queryTeam, u"A"_qs);
        QCOMPARE(decoded->fetchedAt, clock.now());

        QVERIFY(!SportsPayload::fromJson(parse(R"({"homeTeam":"A"})")));
        QVERIFY(!SportsPayload::fromJson(
            parse(R"({"homeTeam":"A","awayTeam":"B","periodLines":[1]})")));
        QVERIFY(
            !SportsPayload::fromJson(parse(R"({"homeTeam":"A","awayTeam":"B","homeScore":2})")));
    }

    void equityTitles_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("subtitle");
        using Text = std::optional<QString>;
        QTest::newRow("labelled index named as its label")
            << u"^GSPC"_qs << Text(u"S&P 500"_qs) << u"S&P 500"_qs << Text(u"Index"_qs);
        QTest::newRow("labelled index, other name") << u"^gspc"_qs << Text(u"S&P 500 INDEX"_qs)
                                                    << u"S&P 500"_qs << Text(u"S&P 500 INDEX"_qs);
        QTest::newRow("caret symbol without a label")
            << u"^OMX"_qs << Text(u"OMX Stockholm 30"_qs) << u"OMX Stockholm 30"_qs
            << Text(u"Index"_qs);
        QTest::newRow("caret symbol with an empty name")
            << u"^OMX"_qs << Text(u""_qs) << u"^OMX"_qs << Text(u""_qs);
        QTest::newRow("index without a name")
            << u"^VIX"_qs << Text() << u"VIX"_qs << Text(u"Index"_qs);
        QTest::newRow("label needs the caret") << u"GSPC"_qs << Text() << u"GSPC"_qs << Text();
        QTest::newRow("ticker named as its symbol")
            << u"AAPL"_qs << Text(u"aapl"_qs) << u"AAPL"_qs << Text();
        QTest::newRow("ticker with a name")
            << u"AAPL"_qs << Text(u"Apple Inc."_qs) << u"AAPL"_qs << Text(u"Apple Inc."_qs);
    }

    void equityTitles()
    {
        QFETCH(QString, symbol);
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, subtitle);
        const EquityPayload payload {.symbol = symbol, .name = name, .price = 1};
        QCOMPARE(payload.displayTitle(), title);
        QCOMPARE(payload.displaySubtitle(), subtitle);
    }

    void equityPeriods()
    {
        QCOMPARE(EquityChartPeriods::fromLabel(u"1M"), EquityChartPeriod::OneMonth);
        QCOMPARE(EquityChartPeriods::fromLabel(u"1m"), std::nullopt);
        QCOMPARE(EquityChartPeriods::fromLabel(u"1 M"), std::nullopt);
        QStringList labels;
        for (const EquityChartPeriod period : EquityChartPeriods::All)
            labels.append(EquityChartPeriods::label(period));
        QCOMPARE(
            labels,
            (QStringList {u"1D"_qs, u"5D"_qs, u"1M"_qs, u"3M"_qs, u"6M"_qs, u"1Y"_qs, u"5Y"_qs}));
        QCOMPARE(EquityPayload::formatPrice(0.125, u"USD"_qs), u"0.12 USD"_qs);
    }

    void imageTexts_data()
    {
        QTest::addColumn<ImagePayload>("payload");
        QTest::addColumn<QString>("creditLine");
        QTest::addColumn<QString>("downloadName");
        const ImagePayload base {.title = u"Sunset"_qs};

        ImagePayload pixabay = base;
        pixabay.credit = u"Pixabay"_qs;
        pixabay.author = u"lensfan"_qs;
        pixabay.pixabayId = 0;
        QTest::newRow("credit and author, id 0")
            << pixabay << u"Pixabay · lensfan"_qs << u"pixabay-0"_qs;

        ImagePayload emptyCredit = base;
        emptyCredit.credit = u""_qs;
        emptyCredit.author = u"lensfan"_qs;
        emptyCredit.provider = u"commons"_qs;
        QTest::newRow("empty credit is still the lead")
            << emptyCredit << u" · lensfan"_qs << u"lensfan-Sunset"_qs;

        ImagePayload provider = base;
        provider.provider = u"wikipedia"_qs;
        provider.author = u""_qs;
        QTest::newRow("provider capitalised") << provider << u"Wikipedia"_qs << u"Sunset"_qs;

        ImagePayload words = base;
        words.provider = u"wIKI media"_qs;
        QTest::newRow("each word capitalised") << words << u"Wiki Media"_qs << u"Sunset"_qs;

        QTest::newRow("nothing known") << base << u"Photo"_qs << u"Sunset"_qs;
    }

    void imageTexts()
    {
        QFETCH(ImagePayload, payload);
        QFETCH(QString, creditLine);
        QFETCH(QString, downloadName);
        QCOMPARE(payload.creditLine(), creditLine);
        QCOMPARE(payload.suggestedDownloadName(), downloadName);
    }

    void unitFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("large") << 5000.0 << u"5000"_qs;
        QTest::newRow("whole") << 2.0 << u"2"_qs;
        QTest::newRow("zero") << 0.0 << u"0"_qs;
        QTest::newRow("negative zero") << -0.0 << u"0"_qs;
        QTest::newRow("two decimals") << 37.77777777777778 << u"37.78"_qs;
        QTest::newRow("trailing zero kept") << 12.5 << u"12.50"_qs;
        QTest::newRow("small") << 0.000621371192237334 << u"0.0006"_qs;
        QTest::newRow("small negative") << -0.005 << u"-0.0050"_qs;
        QTest::newRow("1000 or more drops decimals") << 1609.344 << u"1609"_qs;
        QTest::newRow("just below 1000") << 999.999 << u"1000.00"_qs;
        QTest::newRow("half to even") << 2468.5 << u"2468"_qs;
        QTest::newRow("tiny") << 6.21371192237334e-07 << u"0.0000"_qs;
    }

    void unitFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(UnitPayload::format(value), expected);
    }

    void unitCoding()
    {
        const UnitPayload payload {.category = u"length"_qs,
                                   .value = 5,
                                   .fromUnit = u"km"_qs,
                                   .toUnit = u"m"_qs,
                                   .result = 5000,
                                   .formula = u"× 1000"_qs};
        const QJsonObject json = payload.toJson();
        QVERIFY(!json.contains(u"sourceURL"_qs));
        QCOMPARE(UnitPayload::fromJson(json), payload);

        QJsonObject withoutFormula = json;
        withoutFormula.remove(u"formula"_qs);
        QVERIFY(!UnitPayload::fromJson(withoutFormula));

        UnitPayload negativeZero = payload;
        negativeZero.result = -0.0;
        UnitPayload zero = payload;
        zero.result = 0.0;
        QCOMPARE(negativeZero, zero);
        QCOMPARE(qHash(negativeZero), qHash(zero));
    }
};

QTEST_GUILESS_MAIN(TestPayloads)
#include "tst_payloads.moc"
