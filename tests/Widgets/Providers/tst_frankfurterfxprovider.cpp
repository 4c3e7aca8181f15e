/*
 * Checks a currency lookup that asks one service and turns to a second when the first gives no
 * usable rate. Each row scripts the answers, then lists the requests expected in order and the
 * payload or error. The same helpers build the scripted routes and the expected requests, so both
 * sides use the same text. One stage with its server and clock is shared by the tests and reset
 * before each, while each lookup makes a new provider; a cached answer must therefore outlive the
 * provider that fetched it.
 */
#include "Widgets/Providers/FrankfurterFxProvider.h"

#include "ServiceStage.h"

#include <QtTest>
#include <limits>

using Code = WidgetError::Code;

namespace {

// Each service is known by the first part of its path, so a single list of targets shows which one
// was asked and in what order.
const QString Frankfurter = u"/frankfurter"_qs;
const QString OpenRates = u"/exchangeRateApi"_qs;

// The text is compared exactly, so the order of the parameters counts: USD and SEK give
// /frankfurter/latest?from=USD&to=SEK.
QString latest(const QString &base, const QString &quote)
{
    return Frankfurter + u"/latest?from="_qs + base + u"&to="_qs + quote;
}

// Only the base is sent; the quote is picked from the answer. That is why one recorded file for
// USD can serve both the ISK and the RUB row.
QString fallback(const QString &base)
{
    return OpenRates + u"/v6/latest/"_qs + base;
}

} // namespace

// The currency lookup against recorded rates: the first service, the fallback and whose error is
// reported, the codes checked before anything is asked, the converter link and the cache.
class TestFrankfurterFxProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // A new provider is made for each call, so nothing kept inside it can answer the next one.
    WidgetResult<FxPayload> lookup(const QString &base, const QString &quote,
                                   std::optional<double> amount)
    {
        FrankfurterFxProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(base, quote, amount, {}));
    }

private Q_SLOTS:
    // A failure here stops the whole class, as no lookup could work without the stage.
    void initTestCase() { QVERIFY(m_stage.start()); }
    // Qt Test calls this before each data row too. The rows for USD to SEK need it: the later one
    // expects both requests although an earlier one already got that rate.
    void init() { m_stage.reset(); }

    void rate_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // 2 × 10.4512 = 20.9024. The one expected request also shows that the fallback is left
        // alone when the first service has the rate.
        QTest::newRow("amount converted")
            << u"USD"_qs << u"SEK"_qs << std::optional(2.0)
            << QStringList {ServiceStage::routeOf(latest(u"USD"_qs, u"SEK"_qs),
                                                  u"latest-usd-sek.json"_qs)}
            << QStringList {latest(u"USD"_qs, u"SEK"_qs)}
            << uR"J({"amount":2,"base":"USD","converted":20.9024,"fetchedAt":794134800,"quote":"SEK","rate":10.4512,"schema":"fx.v1","sourceURL":"https://www.xe.com/currencyconverter/convert/?Amount=2&From=USD&To=SEK"})J"_qs;
        // The codes are put in upper case before the request is built. Without an amount the
        // payload has neither "amount" nor "converted", and the link uses 1.
        QTest::newRow("lower case; a whole-number rate; no amount")
            << u"eur"_qs << u"jpy"_qs << std::optional<double>()
            << QStringList {ServiceStage::routeOf(latest(u"EUR"_qs, u"JPY"_qs),
                                                  u"latest-eur-jpy.json"_qs)}
            << QStringList {latest(u"EUR"_qs, u"JPY"_qs)}
            << uR"J({"base":"EUR","fetchedAt":794134800,"quote":"JPY","rate":162,"schema":"fx.v1","sourceURL":"https://www.xe.com/currencyconverter/convert/?Amount=1&From=EUR&To=JPY"})J"_qs;
        // A zero amount is a real amount: it is kept and converted to 0, not treated as missing.
        // Only the link differs, with 0.01 in its place.
        QTest::newRow("quote missing: the fallback's rate; amount 0")
            << u"USD"_qs << u"ISK"_qs << std::optional(0.0)
            << QStringList {ServiceStage::routeOf(latest(u"USD"_qs, u"ISK"_qs),
                                                  u"latest-usd-isk-missing.json"_qs),
                            ServiceStage::routeOf(fallback(u"USD"_qs), u"latest-usd.json"_qs)}
            << QStringList {latest(u"USD"_qs, u"ISK"_qs), fallback(u"USD"_qs)}
            << uR"J({"amount":0,"base":"USD","converted":0,"fetchedAt":794134800,"quote":"ISK","rate":138.2,"schema":"fx.v1","sourceURL":"https://www.xe.com/currencyconverter/convert/?Amount=0.01&From=USD&To=ISK"})J"_qs;
        // 16384 × 78.35 = 1283686.4 is kept in full in the payload. The link holds four
        // significant digits, 1.638e+04, with the plus written as %2B because a bare plus in a
        // query can be read as a space.
        QTest::newRow("404: the fallback; a large amount in the link")
            << u"USD"_qs << u"RUB"_qs << std::optional(16384.0)
            << QStringList {ServiceStage::routeOf(latest(u"USD"_qs, u"RUB"_qs),
                                                  u"not-found.json@404"_qs),
                            ServiceStage::routeOf(fallback(u"USD"_qs), u"latest-usd.json"_qs)}
            << QStringList {latest(u"USD"_qs, u"RUB"_qs), fallback(u"USD"_qs)}
            << uR"J({"amount":16384,"base":"USD","converted":1283686.4,"fetchedAt":794134800,"quote":"RUB","rate":78.35,"schema":"fx.v1","sourceURL":"https://www.xe.com/currencyconverter/convert/?Amount=1.638e%2B04&From=USD&To=RUB"})J"_qs;
        QTest::newRow("a page first, then an error result: the fallback's error")
            << u"USD"_qs << u"XAG"_qs << std::optional<double>()
            << QStringList {ServiceStage::routeOf(latest(u"USD"_qs, u"XAG"_qs),
                                                  u"maintenance.html"_qs),
                            ServiceStage::routeOf(fallback(u"USD"_qs), u"unsupported-code.json"_qs)}
            << QStringList {latest(u"USD"_qs, u"XAG"_qs), fallback(u"USD"_qs)}
            << QString::number(int(Code::CannotParseResponse));
        // A server error from the first service leads to the fallback just as a 404 does, so both
        // requests are expected before the error is reported.
        QTest::newRow("both answer 500")
            << u"USD"_qs << u"SEK"_qs << std::optional<double>()
            << QStringList {ServiceStage::routeOf(latest(u"USD"_qs, u"SEK"_qs),
                                                  u"not-found.json@500"_qs),
                            ServiceStage::routeOf(fallback(u"USD"_qs),
                                                  u"unsupported-code.json@500"_qs)}
            << QStringList {latest(u"USD"_qs, u"SEK"_qs), fallback(u"USD"_qs)}
            << QString::number(int(Code::BadServerResponse));
        // The codes are compared after the change to upper case, so "usd" equals "USD". No route
        // is set, as the rate of 1 needs no service.
        QTest::newRow("equal codes: rate 1, no request")
            << u"usd"_qs << u"USD"_qs << std::optional(5.0) << QStringList() << QStringList()
            << uR"J({"amount":5,"base":"USD","converted":5,"fetchedAt":794134800,"quote":"USD","rate":1,"schema":"fx.v1","sourceURL":"https://www.xe.com/currencyconverter/convert/?Amount=5&From=USD&To=USD"})J"_qs;
        QTest::newRow("a sign is no code: no request")
            << u"US$"_qs << u"SEK"_qs << std::optional<double>() << QStringList() << QStringList()
            << QString::number(int(Code::BadURL));
        QTest::newRow("a path is no code: no request")
            << u"USD"_qs << u"../x"_qs << std::optional<double>() << QStringList() << QStringList()
            << QString::number(int(Code::BadURL));
        // Ü is a letter in Unicode, so a general letter test would accept it; the check has to be
        // limited to A to Z.
        QTest::newRow("non-ASCII letters are no code: no request")
            << u"ÜSD"_qs << u"SEK"_qs << std::optional<double>() << QStringList() << QStringList()
            << QString::number(int(Code::BadURL));
        // The amount is checked before the network is used. A finite amount that overflows only
        // when multiplied is a different case, with a different error, tested further down.
        QTest::newRow("an infinite amount: no request")
            << u"USD"_qs << u"SEK"_qs << std::optional(std::numeric_limits<double>::infinity())
            << QStringList() << QStringList() << QString::number(int(Code::BadURL));
    }

    void rate()
    {
        QFETCH(QString, base);
        QFETCH(QString, quote);
        QFETCH(std::optional<double>, amount);
        QFETCH(QStringList, routes);
        QFETCH(QString, payload);
        m_stage.routeEach(routes);

        const WidgetResult<FxPayload> result = lookup(base, quote, amount);
        // The requests are compared before the payload, so a lookup that asked the wrong service
        // fails here first, with both lists shown.
        QTEST(m_stage.allTargets(), "requests");
        m_stage.compareOutcome(result, payload);
    }

    void bothServicesCachedForFiveMinutes()
    {
        // The first answer lacks the quote and is kept all the same: the pair asks the fallback
        // again, from the cache too.
        m_stage.routeEach(
            {ServiceStage::routeOf(latest(u"USD"_qs, u"ISK"_qs), u"latest-usd-isk-missing.json"_qs),
             ServiceStage::routeOf(fallback(u"USD"_qs), u"latest-usd.json"_qs)});
        QVERIFY(lookup(u"USD"_qs, u"ISK"_qs, 3.0));
        // From here on the list of requests holds only what the later lookups send.
        m_stage.server().clearRequests();

        // 299 seconds is one short of the five minutes, so both stored answers still count.
        m_stage.clock().advance(std::chrono::seconds(299));
        const WidgetResult<FxPayload> again = lookup(u"USD"_qs, u"ISK"_qs, 3.0);
        QVERIFY(again);
        QCOMPARE(again->rate, 138.2);
        // The time in the payload is that of this lookup, not of the stored answer, which is 299
        // seconds old by now.
        QCOMPARE(again->fetchedAt, m_stage.clock().now());
        QCOMPARE(m_stage.allTargets(), QStringList());

        // 299 + 2 = 301 seconds, just past the limit: both answers have expired and both services
        // are asked again, in the usual order.
        m_stage.clock().advance(std::chrono::seconds(2));
        QVERIFY(lookup(u"USD"_qs, u"ISK"_qs, 3.0));
        QCOMPARE(m_stage.allTargets(),
                 (QStringList {latest(u"USD"_qs, u"ISK"_qs), fallback(u"USD"_qs)}));
    }

    // The largest double is finite, so unlike infinity it is not refused as BadURL at the start.
    // Multiplied by a rate of 10.4512 it leaves the range of a double, and the lookup must fail
    // rather than return an infinite sum. The fallback has a route as well, so a lookup that goes
    // on to it also finds an answer.
    void overflowingConversionIsRefused()
    {
        m_stage.routeEach(
            {ServiceStage::routeOf(latest(u"USD"_qs, u"SEK"_qs), u"latest-usd-sek.json"_qs),
             ServiceStage::routeOf(fallback(u"USD"_qs), u"latest-usd.json"_qs)});
        const WidgetResult<FxPayload> result
            = lookup(u"USD"_qs, u"SEK"_qs, std::numeric_limits<double>::max());
        QVERIFY(!result);
        QCOMPARE(result.error().code(), Code::UnsupportedURL);
    }
};

QTEST_GUILESS_MAIN(TestFrankfurterFxProvider)
#include "tst_frankfurterfxprovider.moc"
