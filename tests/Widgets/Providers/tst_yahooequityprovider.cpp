/*
 * Runs equity lookups against a local stage that plays back recorded chart answers. Each row of
 * the table makes at most one request, checks its exact range and interval, and compares the
 * resulting card or error code. A second test moves the stage's clock to see when a kept answer is
 * asked for again. The stage is shared by the tests and reset before each one and each row, so a
 * cached chart cannot hide a request that a later row expects.
 */
#include "Widgets/Providers/YahooEquityProvider.h"

#include "ServiceStage.h"

#include <QtTest>

using Code = WidgetError::Code;

// Lets the period be a column of the test table, as QtTest stores column values by their metatype.
Q_DECLARE_METATYPE(EquityChartPeriod)

// The equity lookup against recorded chart answers: the request per period, the closes kept,
// the change from the closes or the previous close, the names, each failure and the cache.
class TestYahooEquityProvider : public QObject
{
    Q_OBJECT

    ServiceStage m_stage;

    // The provider lives for one call, so what the cache test finds on a repeat comes from the
    // response cache.
    WidgetResult<EquityPayload> lookup(const QString &symbol, EquityChartPeriod period)
    {
        YahooEquityProvider provider(m_stage.endpoints());
        return awaitTask(provider.fetch(symbol, period, {}));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_stage.start()); }
    void init() { m_stage.reset(); }

    // Between them the rows use seven periods, each with its own range and interval. A change is
    // measured from the first close kept to the price, and from the previous close where that
    // first value is missing or zero.
    void chart_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<EquityChartPeriod>("period");
        QTest::addColumn<QString>("file"); // answered to the one request, "name@status"
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("payload"); // compact JSON, or the error code's number

        // The change runs from the first close, 229.5, to the price, 241.84: 12.34 / 229.5 gives
        // 5.3769 percent. Gaps in the series are left out and not drawn as zero.
        QTest::newRow("trimmed, upper case; nulls skipped")
            << u" aapl "_qs << EquityChartPeriod::OneMonth << u"chart-aapl-1mo.json"_qs
            << u"/v8/finance/chart/AAPL?range=1mo&interval=1d"_qs
            << uR"J({"changePercent":5.37690631808279,"currency":"USD","fetchedAt":794134800,"name":"Apple Inc.","period":"1M","price":241.84,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/AAPL","sparkline":[229.5,231.2,233,232.1,234.7,236.2,235,237.8,239.1,238.4,240,241.3,240.7,242.9,241.5,240.2,241,239.9,241.84],"symbol":"AAPL"})J"_qs;
        // The caret is encoded as %5E in the request and in the link, while the card's symbol
        // keeps it. The change is 92.9 / 5861.6, about 1.585 percent.
        QTest::newRow("index: caret encoded, name from the table")
            << u"^gspc"_qs << EquityChartPeriod::FiveDay << u"chart-gspc-no-names.json"_qs
            << u"/v8/finance/chart/%5EGSPC?range=5d&interval=15m"_qs
            << uR"J({"changePercent":1.5848914972021229,"currency":"USD","fetchedAt":794134800,"name":"S&P 500","period":"5D","price":5954.5,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/%5EGSPC","sparkline":[5861.6,5900.2,5954.5],"symbol":"^GSPC"})J"_qs;
        // The oldest 22 closes are dropped. The change of 3 percent fits the first close that is
        // kept, 100, and the price of 103.
        QTest::newRow("one day keeps the last 78 of 100 closes")
            << u"MSFT"_qs << EquityChartPeriod::OneDay << u"chart-msft-1d-100.json"_qs
            << u"/v8/finance/chart/MSFT?range=1d&interval=5m"_qs
            << uR"J({"changePercent":3,"currency":"USD","fetchedAt":794134800,"name":"Microsoft Corporation","period":"1D","price":103,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/MSFT","sparkline":[100,99.57,99.15,98.75,98.37,98.03,97.73,97.47,97.27,97.12,97.03,97,97.03,97.12,97.27,97.48,97.74,98.04,98.38,98.76,99.16,99.58,100.01,100.43,100.85,101.25,101.63,101.97,102.27,102.53,102.73,102.88,102.97,103,102.97,102.88,102.72,102.52,102.26,101.96,101.61,101.24,100.83,100.42,99.99,99.56,99.14,98.74,98.37,98.03,97.72,97.47,97.27,97.12,97.03,97,97.03,97.13,97.28,97.48,97.74,98.05,98.39,98.77,99.17,99.59,100.02,100.44,100.86,101.26,101.64,101.98,102.28,102.53,102.74,102.88,102.97,103],"symbol":"MSFT"})J"_qs;
        // A first close of 0 cannot be divided by. With a price of 110, the 10 percent belong to a
        // previous close of 100. The zero itself stays in the sparkline.
        QTest::newRow("first close 0: change from the chart's previous close")
            << u"zero"_qs << EquityChartPeriod::ThreeMonth << u"chart-zero-first-close.json"_qs
            << u"/v8/finance/chart/ZERO?range=3mo&interval=1d"_qs
            << uR"J({"changePercent":10,"currency":"USD","fetchedAt":794134800,"name":"Zero Start","period":"3M","price":110,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/ZERO","sparkline":[0,105,110],"symbol":"ZERO"})J"_qs;
        // An empty series still makes a card. A price of 45 with a change of -10 percent means a
        // previous close of 50. The card has no currency key, as an absent value is left out.
        QTest::newRow("no closes: change from the previous close; meta symbol as name")
            << u"prv"_qs << EquityChartPeriod::FiveYear << u"chart-previous-close.json"_qs
            << u"/v8/finance/chart/PRV?range=5y&interval=1wk"_qs
            << uR"J({"changePercent":-10,"fetchedAt":794134800,"name":"PRV","period":"5Y","price":45,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/PRV","sparkline":[],"symbol":"PRV"})J"_qs;
        QTest::newRow("no meta: no price, no card")
            << u"AAPL"_qs << EquityChartPeriod::SixMonth << u"chart-no-meta.json"_qs
            << u"/v8/finance/chart/AAPL?range=6mo&interval=1d"_qs
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("empty result")
            << u"AAPL"_qs << EquityChartPeriod::OneYear << u"chart-empty-result.json"_qs
            << u"/v8/finance/chart/AAPL?range=1y&interval=1wk"_qs
            << QString::number(int(Code::CannotParseResponse));
        QTest::newRow("unknown symbol answers 404")
            << u"ZZZZQ"_qs << EquityChartPeriod::OneMonth << u"chart-not-found.json@404"_qs
            << u"/v8/finance/chart/ZZZZQ?range=1mo&interval=1d"_qs
            << QString::number(int(Code::BadServerResponse));
        // The page comes with a success status, so it is the parsing that fails and not the
        // request.
        QTest::newRow("a page, not JSON")
            << u"AAPL"_qs << EquityChartPeriod::OneMonth << u"maintenance.html"_qs
            << u"/v8/finance/chart/AAPL?range=1mo&interval=1d"_qs
            << QString::number(int(Code::CannotParseResponse));
        // The slash is sent as %2F, since it would otherwise start a new path segment. Symbol and
        // link follow what was asked for, while the name follows the recorded answer, which is why
        // the card mixes BRK/B with Apple.
        QTest::newRow("a slash stays inside the symbol's segment")
            << u"brk/b"_qs << EquityChartPeriod::OneMonth << u"chart-aapl-1mo.json"_qs
            << u"/v8/finance/chart/BRK%2FB?range=1mo&interval=1d"_qs
            << uR"J({"changePercent":5.37690631808279,"currency":"USD","fetchedAt":794134800,"name":"Apple Inc.","period":"1M","price":241.84,"schema":"equity.v1","sourceURL":"https://finance.yahoo.com/quote/BRK%2FB","sparkline":[229.5,231.2,233,232.1,234.7,236.2,235,237.8,239.1,238.4,240,241.3,240.7,242.9,241.5,240.2,241,239.9,241.84],"symbol":"BRK/B"})J"_qs;
        // A path segment of a single dot means "this folder" and vanishes when an address is
        // normalised, so the request would go to another path.
        QTest::newRow("a dot is no symbol: no request")
            << u" . "_qs << EquityChartPeriod::OneMonth << QString() << QString()
            << QString::number(int(Code::BadURL));
    }

    void chart()
    {
        QFETCH(QString, symbol);
        QFETCH(EquityChartPeriod, period);
        QFETCH(QString, file);
        QFETCH(QString, request);
        QFETCH(QString, payload);
        // The row without a request has no file either, and joining its empty texts would register
        // a route made of a lone equals sign.
        if (!file.isEmpty())
            m_stage.routeAll(WidgetEndpoints::YahooChart, {request + u'=' + file});

        const WidgetResult<EquityPayload> result = lookup(symbol, period);
        // Comparing the whole list also catches a second request, not just a wrong one.
        QCOMPARE(m_stage.targets(WidgetEndpoints::YahooChart),
                 request.isEmpty() ? QStringList() : QStringList {request});
        m_stage.compareOutcome(result, payload);
    }

    void cachedForAMinutePerPeriod()
    {
        const QString month = u"/v8/finance/chart/AAPL?range=1mo&interval=1d"_qs;
        // The route carries no query, so it answers both periods with the same file.
        m_stage.routeAll(WidgetEndpoints::YahooChart,
                         {u"/v8/finance/chart/AAPL=chart-aapl-1mo.json"_qs});
        QVERIFY(lookup(u"AAPL"_qs, EquityChartPeriod::OneMonth));
        QVERIFY(lookup(u"AAPL"_qs, EquityChartPeriod::OneYear));
        // Both periods are looked up before the record is cleared, so the empty list checked below
        // covers both of them.
        m_stage.server().clearRequests();

        m_stage.clock().advance(std::chrono::seconds(59));
        // Typed in lower case on purpose: it has to find the answer that was kept for AAPL.
        const WidgetResult<EquityPayload> again = lookup(u"aapl"_qs, EquityChartPeriod::OneMonth);
        QVERIFY(again);
        // The card is dated by this lookup, even though the prices were fetched 59 seconds ago.
        QCOMPARE(again->fetchedAt, m_stage.clock().now());
        QVERIFY(lookup(u"AAPL"_qs, EquityChartPeriod::OneYear));
        QCOMPARE(m_stage.targets(WidgetEndpoints::YahooChart), QStringList());

        // 59 and 2 seconds make 61, just past the minute. The repeat at 59 seconds did not extend
        // it.
        m_stage.clock().advance(std::chrono::seconds(2));
        QVERIFY(lookup(u"AAPL"_qs, EquityChartPeriod::OneMonth));
        QCOMPARE(m_stage.targets(WidgetEndpoints::YahooChart), QStringList {month});
    }
};

QTEST_GUILESS_MAIN(TestYahooEquityProvider)
#include "tst_yahooequityprovider.moc"
