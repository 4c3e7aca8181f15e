/*
 * Drives the island's ask pipeline against a fake messages server whose queued turns play the
 * model, and checks what the widget tools make of a tool call. A call goes from the first turn
 * through the tools, and its result returns to the server in a second request. The card, if there
 * is one, is then looked for in the pipeline and in the stored history. init() builds storage,
 * clock, server, provider and tools afresh for each test, and makeViewModel() puts an island on
 * top of them. The last test calls the tools directly, without an island.
 */
#include "App/WidgetAskTools.h"
#include "LLM/ClaudeProvider.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Files/JsonCoding.h"
#include "Storage/HistoryStore.h"

#include "FakeClock.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"

#include <QtTest>

namespace {

// A turn in which the model calls the widget tool with `input` as its raw JSON arguments. It stops
// with "tool_use", so the pipeline has to send a result before the model can answer.
FakeTurn widgetCall(const QString &input)
{
    return FakeTurn()
        .toolUse(u"toolu_1"_qs, AskWidgetToolExecutor::ToolName, {input})
        .finish(u"tool_use"_qs);
}

} // namespace

// The widget core wired into the island's ask as the program wires it: the model's tool call
// becomes the answer's card, is stored with the history entry and comes back when the entry is
// reopened, also after a restart.
class TestWidgetAskTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
    IslandTest::FixedKey m_keys;
    std::unique_ptr<FakeMessagesServer> m_server;
    std::unique_ptr<ClaudeProvider> m_provider;
    std::unique_ptr<WidgetAskTools> m_tools;

    // A second call within one test gives a new island over the same storage and tools, which is
    // how a restart is imitated. Provider and tools are passed as plain pointers, so the island
    // must be gone before cleanup() resets them; the tests keep it in a local variable.
    std::unique_ptr<NotchViewModel> makeViewModel()
    {
        auto vm = std::make_unique<NotchViewModel>(
            IslandTest::macBook(), IslandTest::agentServices(), m_provider.get(), nullptr);
        vm->askPipeline()->setWidgetTools(m_tools.get());
        return vm;
    }

private Q_SLOTS:
    void init()
    {
        m_storage = std::make_unique<IslandTest::StorageSandbox>();
        m_storage->defaults().setValue(u"brimlet.personalAgent.enabled"_qs, false);
        m_clock = std::make_unique<ScopedFakeClock>();
        MotionPreference::setShared(&m_motion);
        // The server comes before the provider, which needs its base URL.
        m_server = std::make_unique<FakeMessagesServer>();
        m_provider = std::make_unique<ClaudeProvider>(
            &m_keys, ClaudeProvider::Options {m_server->baseUrl()});
        // The providers are left at their defaults. Unit conversion works with them, but the
        // weather lookup fails, and failedLookupIsReportedToTheModel() relies on that.
        m_tools = std::make_unique<WidgetAskTools>(WidgetProviders {});
    }

    void cleanup()
    {
        // Undoes init() in reverse order, so the provider is gone before the server it talks to
        // and the storage sandbox goes last.
        m_tools.reset();
        m_provider.reset();
        m_server.reset();
        MotionPreference::setShared(nullptr);
        m_clock.reset();
        m_storage.reset();
    }

    void unitCardIsStoredAndReopened()
    {
        auto vm = makeViewModel();
        vm->open();
        // Both turns are queued before asking: the first calls the tool, the second answers once
        // the result has arrived.
        m_server->enqueue(widgetCall(uR"({"kind":"unit","query":"100 °F to C"})"_qs));
        m_server->enqueue(FakeTurn::reply(u"That is about 37.8 °C."_qs));
        vm->askPipeline()->ask(u"100 F in C"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->askPipeline()->isStreaming(), 10000);
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join(u'\n')));

        // The tool was offered as defined, and the model got the card's summary.
        const QJsonArray tools = m_server->request(0).tools();
        const auto offered = std::find_if(tools.begin(), tools.end(), [](const QJsonValue &tool) {
            return tool.toObject().value(u"name"_qs) == AskWidgetToolExecutor::ToolName;
        });
        QVERIFY(offered != tools.end());
        // Compared as parsed objects, so spacing and key order in the schema text do not matter.
        QCOMPARE(offered->toObject().value(u"input_schema"_qs).toObject(),
                 JsonCoding::parseObject(
                     AskWidgetToolExecutor::toolDefinitions().first().inputSchemaJSON.toUtf8())
                     .value());
        // The second request ends with the message that carries the tool result as its first
        // content block.
        const QJsonArray sent = m_server->request(1).messages();
        const QJsonObject result
            = sent.last().toObject().value(u"content"_qs).toArray().first().toObject();
        QCOMPARE(result.value(u"is_error"_qs).toBool(), false);
        // (100 - 32) × 5 / 9 = 37.777…, shown with two decimals as 37.78. The 37.8 in the answer
        // is only the queued reply text.
        QVERIFY(result.value(u"content"_qs).toString().contains(u"100 °F = 37.78 °C."_qs));

        // The published card is the unit card, and the history entry holds it.
        QVERIFY(vm->askPipeline()->widgetCard());
        const auto card = WidgetCardModel::fromJson(*vm->askPipeline()->widgetCard());
        QVERIFY(card);
        QCOMPARE(card->shortAnswer(), u"100 °F = 37.78 °C."_qs);
        const QList<HistoryEntry> stored = HistoryStore().entries();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().widget, vm->askPipeline()->widgetCard());
        QCOMPARE(stored.first().answer, u"That is about 37.8 °C."_qs);

        // A restarted island reopens the entry from History with its card.
        vm.reset();
        auto reopened = makeViewModel();
        reopened->open();
        reopened->showHistory();
        reopened->answerActions()->openHistoryEntry(
            stored.first().id.toString(QUuid::WithoutBraces));
        QCOMPARE(reopened->askPipeline()->widgetCard(), stored.first().widget);
        QCOMPARE(m_tools->estimatedHeight(*reopened->askPipeline()->widgetCard()),
                 std::optional(96.0));
        // Still the two requests of the original ask: reopening an entry does not call the model
        // again.
        QCOMPARE(m_server->requestCount(), 2);
    }

    void failedLookupIsReportedToTheModel()
    {
        auto vm = makeViewModel();
        vm->open();
        m_server->enqueue(widgetCall(uR"({"kind":"weather","query":"Oslo"})"_qs));
        m_server->enqueue(FakeTurn::reply(u"I could not load the weather."_qs));
        // Has to be registered before the message appears, and the test fails if it never does.
        // The pattern fixes only the beginning of the text.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Widget fetch failed for "_qs));
        vm->askPipeline()->ask(u"weather in Oslo"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->askPipeline()->isStreaming(), 10000);

        const QJsonObject result = m_server->request(1)
                                       .messages()
                                       .last()
                                       .toObject()
                                       .value(u"content"_qs)
                                       .toArray()
                                       .first()
                                       .toObject();
        QCOMPARE(result.value(u"is_error"_qs).toBool(), true);
        // An exact text comparison, so the order of the keys counts here.
        QCOMPARE(result.value(u"content"_qs).toString(),
                 uR"({"ok":false,"error":"fetch_failed","kind":"weather"})"_qs);
        // A failed lookup publishes no card, yet the ask is still written to history, just without
        // a widget.
        QVERIFY(!vm->askPipeline()->widgetCard());
        QVERIFY(!HistoryStore().entries().first().widget);
    }

    void cardsAndLinksThroughTheCardModel()
    {
        const QJsonObject place
            = WidgetCardModel(
                  PlacePayload {.name = u"Nominatim hit"_qs,
                                .sourceURL
                                = QUrl(u"https://nominatim.openstreetmap.org/ui/details.html"_qs)})
                  .toJson();
        QCOMPARE(m_tools->estimatedHeight(place), std::optional(88.0));
        // The place has a height, so it is a valid card, but its source address is not offered as
        // a public link.
        QCOMPARE(m_tools->publicSourceURL(place), std::nullopt);
        // A known key with a number in place of an object is not a card, so there is no height.
        QCOMPARE(m_tools->estimatedHeight(QJsonObject {{u"weather"_qs, 1}}), std::nullopt);
        const QList<SourceLink> links = {{u"api"_qs, u"https://api.open-meteo.com/v1/forecast"_qs},
                                         {u"page"_qs, u"https://yr.no/oslo"_qs}};
        // Of the two links the API endpoint is dropped and the readable page stays.
        QCOMPARE(m_tools->publicLinks(links), QList<SourceLink> {links.last()});
    }
};

QTEST_MAIN(TestWidgetAskTools)
#include "tst_widgetasktools.moc"
