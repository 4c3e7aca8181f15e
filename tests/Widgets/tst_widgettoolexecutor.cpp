#include "Widgets/AskWidgetToolExecutor.h"
#include "Widgets/StructuredWidgetRouter.h"

#include "Platform/Files/JsonCoding.h"

#include "AwaitTask.h"
#include "FakeClock.h"

#include <QCoroTask>
#include <QtTest>
#include <tuple>
#include <vector>

namespace {

// A provider that records its calls and answers with its payload, or with its error when set.
template<typename Payload, typename... Arguments>
class FakeProvider : public WidgetProvider<Payload, Arguments...>
{
public:
    explicit FakeProvider(Payload answer)
        : payload(std::move(answer))
    {
    }

    QCoro::Task<WidgetResult<Payload>> fetch(Arguments... arguments, CancelToken cancel) override
    {
        Q_UNUSED(cancel)
        calls.emplace_back(arguments...);
        if (error)
            co_return *error;
        co_return payload;
    }

    Payload payload;
    std::optional<WidgetError> error;
    std::vector<std::tuple<Arguments...>> calls;
};

using Intent = StructuredWidgetIntent;

// The router's log lines, one string each.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtCriticalMsg && QByteArray(context.category) == "app.brimlet.mac.Widgets")
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

LLMToolCall toolCall(const QString &input, const QString &name = AskWidgetToolExecutor::ToolName)
{
    return {u"toolu_1"_qs, name, input};
}

} // namespace

// The attach_structured_widget tool and the router behind it, over providers that record what
// they were asked.
class TestWidgetToolExecutor : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedFakeClock> m_clock;
    std::unique_ptr<StructuredWidgetRouter> m_router;
    std::unique_ptr<AskWidgetToolExecutor> m_executor;
    FakeProvider<WeatherPayload, std::optional<QString>> *m_weather = nullptr;
    FakeProvider<EquityPayload, QString, EquityChartPeriod> *m_equity = nullptr;
    FakeProvider<FxPayload, QString, QString, std::optional<double>> *m_fx = nullptr;
    FakeProvider<TimePayload, std::optional<QString>> *m_time = nullptr;
    FakeProvider<DefinePayload, QString> *m_define = nullptr;
    FakeProvider<SportsPayload, QString> *m_sports = nullptr;
    FakeProvider<ImagePayload, QString, Intent::ImageMode> *m_image = nullptr;
    FakeProvider<MediaPayload, QString, Intent::MediaPrefer> *m_media = nullptr;

    // Every provider but wiki, place and news, which stay missing.
    void makeRouter()
    {
        WidgetProviders providers;
        auto weather = std::make_unique<FakeProvider<WeatherPayload, std::optional<QString>>>(
            WeatherPayload {.city = u"Paris"_qs, .temperatureC = 18.4, .summary = u"Clear sky"_qs});
        auto equity = std::make_unique<FakeProvider<EquityPayload, QString, EquityChartPeriod>>(
            EquityPayload {
                .symbol = u"AAPL"_qs, .price = 190, .currency = u"USD"_qs, .period = u"1M"_qs});
        auto fx
            = std::make_unique<FakeProvider<FxPayload, QString, QString, std::optional<double>>>(
                FxPayload {.base = u"USD"_qs, .quote = u"EUR"_qs, .rate = 0.9});
        auto time
            = std::make_unique<FakeProvider<TimePayload, std::optional<QString>>>(TimePayload {
                .city = u"Tokyo"_qs, .localTime = u"21:05"_qs, .offsetLabel = u"UTC+9"_qs});
        auto define = std::make_unique<FakeProvider<DefinePayload, QString>>(
            DefinePayload {.word = u"serendipity"_qs,
                           .partOfSpeech = u"noun"_qs,
                           .definition = u"Luck \"by chance\"/fortune."_qs});
        auto sports = std::make_unique<FakeProvider<SportsPayload, QString>>(SportsPayload {});
        auto image = std::make_unique<FakeProvider<ImagePayload, QString, Intent::ImageMode>>(
            ImagePayload {.title = u"Cat"_qs,
                          .imageURL = QUrl(u"https://img.example.com/cat.jpg"_qs)});
        auto media = std::make_unique<FakeProvider<MediaPayload, QString, Intent::MediaPrefer>>(
            MediaPayload {.title = u"Dune"_qs, .year = u"1965"_qs, .mediaType = u"book"_qs});
        m_weather = weather.get();
        m_equity = equity.get();
        m_fx = fx.get();
        m_time = time.get();
        m_define = define.get();
        m_sports = sports.get();
        m_image = image.get();
        m_media = media.get();
        providers.weather = std::move(weather);
        providers.equity = std::move(equity);
        providers.fx = std::move(fx);
        providers.time = std::move(time);
        providers.define = std::move(define);
        providers.sports = std::move(sports);
        providers.image = std::move(image);
        providers.media = std::move(media);
        m_router = std::make_unique<StructuredWidgetRouter>(std::move(providers));
        m_executor = std::make_unique<AskWidgetToolExecutor>(*m_router);
    }

    AskWidgetToolExecutor::Outcome execute(const LLMToolCall &call)
    {
        return awaitTask(m_executor->execute(call));
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<ScopedFakeClock>();
        makeRouter();
    }

    void cleanup()
    {
        m_executor.reset();
        m_router.reset();
        m_clock.reset();
    }

    void toolDefinition()
    {
        const QList<LLMToolDefinition> tools = AskWidgetToolExecutor::toolDefinitions();
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools.first().name, u"attach_structured_widget"_qs);
        QCOMPARE(tools.first().description.toUtf8().size(), 324);
        QCOMPARE(tools.first().description.count(u'\n'), 2);
        QVERIFY(tools.first().description.endsWith(u"photo)."_qs));
        const QByteArray schema = tools.first().inputSchemaJSON.toUtf8();
        QCOMPARE(schema.size(), 433);
        QCOMPARE(schema.count('\n'), 14);
        QVERIFY(schema.contains(
            R"("enum": ["weather","equity","fx","wiki","unit","time","place","news","define","sports","image","media"],)"));
        QVERIFY(schema.endsWith(R"(  "required": ["kind", "query"]
})"));
        QVERIFY(JsonCoding::parseObject(schema));
    }

    // Every result form, with whether it is an error and the kind of the card it carries.
    void resultForms_data();

    void resultForms()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(QString, result);
        QFETCH(QString, cardKind);
        const AskWidgetToolExecutor::Outcome outcome = execute(toolCall(input, name));
        QCOMPARE(outcome.isError, cardKind.isEmpty());
        if (cardKind.isEmpty()) {
            QCOMPARE(outcome.resultJSON, result); // the exact text
            QVERIFY(!outcome.card);
            return;
        }
        // Success: exactly ok, kind and summary, in any order.
        const auto parsed = JsonCoding::parseObject(outcome.resultJSON.toUtf8());
        QVERIFY(parsed);
        QCOMPARE(*parsed, JsonCoding::parseObject(result.toUtf8()).value());
        QVERIFY(outcome.card);
        QCOMPARE(widgetKindWord(outcome.card->kind()), cardKind);
    }

    void argumentsReachTheProvider()
    {
        execute(toolCall(uR"({"kind":"weather","query":"  Rio de Janeiro\n"})"_qs));
        QCOMPARE(m_weather->calls.size(), std::size_t(1));
        QCOMPARE(std::get<0>(m_weather->calls.at(0)), std::optional<QString>(u"Rio de Janeiro"_qs));

        // Equity: the alias table's symbol, else the query upper-cased; always one month.
        execute(toolCall(uR"({"kind":"equity","query":"apple"})"_qs));
        execute(toolCall(uR"({"kind":"equity","query":"aapl"})"_qs));
        QCOMPARE(m_equity->calls.size(), std::size_t(2));
        QCOMPARE(m_equity->calls.at(0), std::make_tuple(u"AAPL"_qs, EquityChartPeriod::OneMonth));
        QCOMPARE(m_equity->calls.at(1), std::make_tuple(u"AAPL"_qs, EquityChartPeriod::OneMonth));

        // FX goes through the classifier whole.
        execute(toolCall(uR"({"kind":"fx","query":"20 usd to eur"})"_qs));
        QCOMPARE(m_fx->calls.size(), std::size_t(1));
        QCOMPARE(m_fx->calls.at(0),
                 std::make_tuple(u"USD"_qs, u"EUR"_qs, std::optional<double>(20)));

        // Image always asks for photos, media always for the automatic choice.
        execute(toolCall(uR"({"kind":"image","query":"funny cat gif meme"})"_qs));
        execute(toolCall(uR"({"kind":"media","query":"book Dune"})"_qs));
        QCOMPARE(m_image->calls.at(0),
                 std::make_tuple(u"funny cat gif meme"_qs, Intent::ImageMode::Photo));
        QCOMPARE(m_media->calls.at(0), std::make_tuple(u"book Dune"_qs, Intent::MediaPrefer::Auto));

        // Unusable fx input never reaches the provider.
        execute(toolCall(uR"({"kind":"fx","query":"weather in Paris"})"_qs));
        QCOMPARE(m_fx->calls.size(), std::size_t(1));
    }

    void routerPassesLookupsUnchanged()
    {
        const auto fx
            = awaitTask(m_router->fetch(Intent(Intent::Fx {u"SEK"_qs, u"NOK"_qs, std::nullopt})));
        QVERIFY(fx);
        QCOMPARE(m_fx->calls.at(0), std::make_tuple(u"SEK"_qs, u"NOK"_qs, std::optional<double>()));
        QCOMPARE(fx->kind(), WidgetKind::Fx);

        const auto time = awaitTask(m_router->fetch(Intent(Intent::Time {std::nullopt})));
        QVERIFY(time);
        QCOMPARE(std::get<0>(m_time->calls.at(0)), std::optional<QString>());
        QCOMPARE(time->shortAnswer(), u"Tokyo: 21:05 (UTC+9)."_qs);
    }

    void unitConversions_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("summary"); // empty: no card
        QTest::newRow("degree signs dropped")
            << 100.0 << u"°C"_qs << u"°F"_qs << u"100 °C = 212 °F."_qs;
        QTest::newRow("capitals, blanks, stops")
            << 2.0 << u" LBS. "_qs << u"Kg"_qs << u"2 lbs = 0.91 kg."_qs;
        QTest::newRow("length to mass") << 1.0 << u"km"_qs << u"kg"_qs << QString();
    }

    void unitConversions()
    {
        QFETCH(double, value);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, summary);
        LogCapture log;
        const auto card = awaitTask(m_router->fetch(Intent(Intent::Unit {value, from, to})));
        if (summary.isEmpty()) {
            QVERIFY(!card);
            QCOMPARE(log.lines().size(), 1);
            QVERIFY2(log.lines().first().startsWith(u"Widget fetch failed for {"_qs),
                     qPrintable(log.lines().first()));
            QVERIFY(log.lines().first().contains(u"cannot be converted"_qs));
            return;
        }
        QVERIFY(card);
        QCOMPARE(card->shortAnswer(), summary);
        QCOMPARE(card->as<UnitPayload>()->fetchedAt, m_clock->now());
        QVERIFY(!card->as<UnitPayload>()->sourceURL);
        QVERIFY(log.lines().isEmpty());
    }

    void failuresAreLoggedOnce()
    {
        LogCapture log;
        m_sports->error = WidgetError(WidgetError::Code::CannotFindHost);
        const auto outcome = execute(toolCall(uR"({"kind":"sports","query":"Nowhere FC"})"_qs));
        QCOMPARE(outcome.resultJSON, uR"({"ok":false,"error":"fetch_failed","kind":"sports"})"_qs);
        QCOMPARE(
            log.lines(),
            QStringList {
                uR"(Widget fetch failed for {"kind":"sports","team":"Nowhere FC"}: cannot find host)"_qs});

        // A lookup the caller cancelled is no failure to log.
        m_sports->error = WidgetError(WidgetError::Code::Cancelled);
        QVERIFY(execute(toolCall(uR"({"kind":"sports","query":"Arsenal"})"_qs)).isError);
        QCOMPARE(log.lines().size(), 1);
    }

    void twoCallsOfOneTurn()
    {
        QVERIFY(!execute(toolCall(uR"({"kind":"weather","query":"Paris"})"_qs)).isError);
        QVERIFY(!execute(toolCall(uR"({"kind":"weather","query":"Oslo"})"_qs)).isError);
        QCOMPARE(m_weather->calls.size(), std::size_t(2));
        QCOMPARE(std::get<0>(m_weather->calls.at(1)), std::optional<QString>(u"Oslo"_qs));
    }
};

// Defined out of the class: moc misreads some raw strings inside a class body.
void TestWidgetToolExecutor::resultForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("cardKind"); // empty: no card

    const QString tool = AskWidgetToolExecutor::ToolName;
    const QString unknownTool = uR"({"ok":false,"error":"unknown_tool"})"_qs;
    const QString invalid = uR"({"ok":false,"error":"invalid_input"})"_qs;
    QTest::newRow("name in another letter case")
        << u"Attach_Structured_Widget"_qs << uR"({"kind":"weather","query":"Paris"})"_qs
        << unknownTool << QString();
    QTest::newRow("empty object") << tool << u"{}"_qs << invalid << QString();
    QTest::newRow("array") << tool << uR"([{"kind":"weather","query":"Paris"}])"_qs << invalid
                           << QString();
    QTest::newRow("not JSON") << tool << u"kind=weather"_qs << invalid << QString();
    QTest::newRow("truncated JSON")
        << tool << uR"({"kind":"weather","query":"Par)"_qs << invalid << QString();
    QTest::newRow("query null") << tool << uR"({"kind":"weather","query":null})"_qs << invalid
                                << QString();
    QTest::newRow("query a number")
        << tool << uR"({"kind":"weather","query":5})"_qs << invalid << QString();
    QTest::newRow("query only blanks")
        << tool << uR"({"kind":"weather","query":" \n\t "})"_qs << invalid << QString();
    QTest::newRow("query missing") << tool << uR"({"kind":"weather"})"_qs << invalid << QString();
    QTest::newRow("kind not a word of the twelve")
        << tool << uR"({"kind":"horoscope","query":"Leo"})"_qs << invalid << QString();
    QTest::newRow("kind with a blank")
        << tool << uR"({"kind":" weather","query":"Paris"})"_qs << invalid << QString();
    QTest::newRow("kind not a string")
        << tool << uR"({"kind":4,"query":"Paris"})"_qs << invalid << QString();
    QTest::newRow("fx query the classifier reads as weather")
        << tool << uR"({"kind":"fx","query":"weather in Paris"})"_qs << invalid << QString();
    QTest::newRow("unit query that is no conversion")
        << tool << uR"({"kind":"unit","query":"hello"})"_qs << invalid << QString();
    QTest::newRow("kind without its provider")
        << tool << uR"({"kind":"news","query":"markets"})"_qs
        << uR"({"ok":false,"error":"fetch_failed","kind":"news"})"_qs << QString();

    QTest::newRow("kind in capitals")
        << tool << uR"({"kind":"WEATHER","query":"Paris","extra":[1]})"_qs
        << uR"({"kind":"weather","ok":true,"summary":"Paris · 18° · Clear sky"})"_qs
        << u"weather"_qs;
    QTest::newRow("summary escaped as JSON")
        << tool << uR"({"kind":"define","query":"serendipity"})"_qs
        << uR"({"kind":"define","ok":true,"summary":"serendipity (noun): Luck \"by chance\"/fortune."})"_qs
        << u"define"_qs;
    QTest::newRow("unit computed here")
        << tool << uR"({"kind":"unit","query":"5 km to mi"})"_qs
        << uR"({"kind":"unit","ok":true,"summary":"5 km = 3.11 mi."})"_qs << u"unit"_qs;
}

QTEST_GUILESS_MAIN(TestWidgetToolExecutor)
#include "tst_widgettoolexecutor.moc"
