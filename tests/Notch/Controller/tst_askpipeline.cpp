/*
 * Runs questions through the ask pipeline of a real NotchViewModel and checks the screen, the
 * conversation, the requests sent and the stored history. A fake messages server plays the model,
 * FakeWidgetTools the card lookup and FakeAgent the personal agent, while a fake clock moves
 * animations and timeouts. init() builds storage, clock, servers and provider; the test then
 * adjusts settings and calls startVm(), because the view model is made there. Replies are queued
 * on the server before a question is asked and are used up in order. Network replies arrive in
 * real time, so tests wait for those and advance the clock for the rest.
 */
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "FakeClock.h"
#include "FakeMessagesServer.h"
#include "IslandTestSupport.h"
#include "LLM/ClaudeProvider.h"
#include "Notch/Controller/AnswerLinkPreview.h"
#include "Notch/Controller/AskAgentHandoff.h"
#include "Notch/Controller/AskWidgetTools.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/Views/AnswerScreenModel.h"
#include "Notch/Views/NotchRootModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Desktop/TrayAvailability.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/AppEvents.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryStore.h"
#include "UnwritableFolder.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// Lets a scripted turn be a column in the errors and sources tables, which pass their values
// through QVariant. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FakeTurn)

using namespace std::chrono_literals;
using PreviewKind = AnswerLinkPreview::LinkPreviewKind;

namespace {

// The same name has to appear in the tool definition, in the scripted calls of toolTurn() and in
// the checks on request tools and system text, so it is kept in one place.
const QString WidgetTool = QStringLiteral("attach_structured_widget");

// A weather or equity card in its coded form (as history stores it), with the given source page.
QJsonObject card(const QString &kind, const QString &source)
{
    // A constant time, not the clock's: cards are compared as whole JSON objects, so two separate
    // weatherCard() calls must give equal results.
    const QDateTime fetchedAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    if (kind == QLatin1String("equity"))
        return WidgetCardModel(EquityPayload {.symbol = QStringLiteral("AAPL"),
                                              .price = 190,
                                              .period = QStringLiteral("1M"),
                                              .sourceURL = QUrl(source),
                                              .fetchedAt = fetchedAt})
            .toJson();
    // Any kind other than "equity" ends here, so a misspelled kind gives a weather card and no
    // error.
    return WidgetCardModel(WeatherPayload {.city = QStringLiteral("Paris"),
                                           .summary = QStringLiteral("Clear"),
                                           .sourceURL = QUrl(source),
                                           .fetchedAt = fetchedAt})
        .toJson();
}

// Both the default result of FakeWidgetTools::execute() and the value tests expect to find on the
// screen and in history. Its source host is not a blocked one, so publicSourceURL() gives a page
// that can be opened.
QJsonObject weatherCard()
{
    return card(QStringLiteral("weather"), QStringLiteral("https://weather.example/paris"));
}

// The widget core as the tests play it: scripted outcomes, an optional hold until released, and
// a public-source rule that blocks one service host.
class FakeWidgetTools : public QObject, public AskWidgetTools
{
    Q_OBJECT

public:
    // Filled as soon as execute() starts, before any hold, so a test can wait for the count to
    // rise and know that the lookup is under way but not finished.
    QList<LLMToolCall> calls;
    QList<Outcome> outcomes; // taken in order; then a weather card
    // Read once, at the start of a call. Setting it back to false does not free a call that is
    // already waiting; that takes released().
    bool hold = false;

    QList<LLMToolDefinition> tools() const override
    {
        // The two properties are the keys that toolInput() writes, so the scripted calls fit the
        // schema sent with the request.
        return {
            {WidgetTool, QStringLiteral("Attach one native card."),
             QStringLiteral(
                 R"({"type":"object","properties":{"kind":{"type":"string"},"query":{"type":"string"}}})")}};
    }

    // The call is taken by value because the coroutine may be suspended long after the caller's
    // argument is gone.
    QCoro::Task<Outcome> execute(LLMToolCall call, CancelToken cancel) override
    {
        // Cancelling has no effect on this fake: a superseded lookup still runs to its end and
        // delivers a card. That is what supersededToolPublishesNothing needs in order to show that
        // the pipeline drops a late result.
        Q_UNUSED(cancel)
        calls.append(call);
        // Waits for the next released() signal. One emitted before this point is not remembered,
        // so a test must see the call in the list before it emits.
        if (hold)
            co_await qCoro(this, &FakeWidgetTools::released);
        // An outcome is the text returned to the model, whether it is an error, and the card if
        // there is one. The scripted one is taken after the hold, so held calls get theirs in the
        // order they resume. With three scripted failures, as in fourTurnLimit, the fourth call
        // gets the weather card.
        Outcome outcome = outcomes.isEmpty()
            ? Outcome {QStringLiteral(R"({"kind":"weather","ok":true,"summary":"Paris 18°"})"),
                       false, weatherCard()}
            : outcomes.takeFirst();
        co_return outcome;
    }

    // The coded card has its kind as its key, with the payload below it. An empty object gives an
    // empty kind and so no estimate, as does a kind other than the two named here.
    std::optional<double> estimatedHeight(const QJsonObject &c) const override
    {
        const QString kind = c.keys().value(0);
        if (kind == QLatin1String("weather"))
            return 156;
        if (kind == QLatin1String("equity"))
            return 92;
        return std::nullopt;
    }

    // Follows the coded form down: the kind, then "_0", then the payload's sourceURL. The card
    // must have at least one key, as its first entry is read directly.
    std::optional<QUrl> publicSourceURL(const QJsonObject &c) const override
    {
        const QUrl url(c.begin()
                           .value()
                           .toObject()
                           .value(QStringLiteral("_0"))
                           .toObject()
                           .value(QStringLiteral("sourceURL"))
                           .toString());
        // A card without a sourceURL is caught here too: the missing string makes an empty URL,
        // whose empty host counts as blocked.
        if (isBlocked(url))
            return std::nullopt;
        return url;
    }

    // a place's "geo:" link, kept by the test card under "mapsURL"
    std::optional<QUrl> appURL(const QJsonObject &c) const override
    {
        const QString maps = c.begin()
                                 .value()
                                 .toObject()
                                 .value(QStringLiteral("_0"))
                                 .toObject()
                                 .value(QStringLiteral("mapsURL"))
                                 .toString();
        // A missing mapsURL reads as an empty string and gives no link, as does a web address
        // stored there. The weather and equity cards of these tests therefore have no application
        // link, and only their source page can be opened.
        return maps.startsWith(u"geo:") ? std::optional(QUrl(maps)) : std::nullopt;
    }

    // Blocked hosts are taken out after webLinks() has gone over the list, and the order of what
    // remains is kept. The pipeline's citations and the links in its text are both expected to
    // obey this rule in the sources test.
    QList<SourceLink> publicLinks(const QList<SourceLink> &links) const override
    {
        QList<SourceLink> kept;
        for (const SourceLink &link : webLinks(links)) {
            if (!isBlocked(QUrl(link.url)))
                kept.append(link);
        }
        return kept;
    }

Q_SIGNALS:
    void released();

private:
    // Matches the service host itself and names below it. The dot in the suffix matters: "api."
    // before the blocked name is caught, while a different domain that merely ends in the same
    // letters is not. An empty host, as in a URL without one, counts as blocked.
    static bool isBlocked(const QUrl &url)
    {
        const QString host = url.host().toLower();
        return host.isEmpty() || host == QLatin1String("open-meteo.com")
            || host.endsWith(QLatin1String(".open-meteo.com"));
    }
};

// Records what it is asked and answers with a scripted outcome. By default it does not take the
// question, so the pipeline goes on to the model. It is a plain value, which lets init() reset it
// by assigning a new one.
class FakeAgent : public AskAgentHandoff
{
public:
    AgentHandoffOutcome outcome = AgentHandoffOutcome::notHandled();
    QStringList utterances;
    QList<QList<ChatMessage>> priors;

    QCoro::Task<AgentHandoffOutcome> handle(QString utterance, QList<ChatMessage> priorMessages,
                                            CancelToken) override
    {
        utterances.append(utterance);
        priors.append(priorMessages);
        // Copied and not moved out, so later questions in the same test get the same outcome until
        // the test sets another.
        AgentHandoffOutcome result = outcome;
        co_return result;
    }
};

// Gives the compact JSON text of a call's input, such as {"kind":"weather","query":"Paris"}.
// toolTurn() passes it on as a list with one piece.
QString toolInput(const QString &kind, const QString &query)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject {{QStringLiteral("kind"), kind},
                                                        {QStringLiteral("query"), query}})
                                 .toJson(QJsonDocument::Compact));
}

// Scripts a model turn that asks for the Paris weather card. The stop reason "tool_use" tells the
// client that the turn is not the final answer: it should run the tool and send the result in a
// further request, so a test normally queues another turn after this one.
FakeTurn toolTurn(const QString &preamble, const QString &callId)
{
    FakeTurn turn;
    // Without a preamble the turn holds no text at all, not an empty text, so nothing appears on
    // the answer screen before the call.
    if (!preamble.isEmpty())
        turn.text(preamble);
    return turn
        .toolUse(callId, WidgetTool,
                 {toolInput(QStringLiteral("weather"), QStringLiteral("Paris"))})
        .finish(QStringLiteral("tool_use"));
}

// Reduces a request to the shape of its conversation, such as user, assistant, user, so a test can
// check the order of turns without depending on how their content is coded.
QStringList roles(const QJsonArray &messages)
{
    QStringList list;
    for (const QJsonValue &m : messages)
        list << m.toObject().value(QStringLiteral("role")).toString();
    return list;
}

// Reads through a store of its own, not the view model's list, to show what was really saved. The
// two can differ: when the history file cannot be written, the view model has an entry while this
// returns none.
QList<HistoryEntry> storedEntries()
{
    HistoryStore store;
    return store.entries();
}

// The answer is derived from the question, "Answer to first" for "first", so a rebuilt
// conversation can be checked word for word without keeping the entries at hand.
HistoryEntry entryAt(const QString &question, const QUuid &session, const QDateTime &date,
                     std::optional<QJsonObject> widget = std::nullopt)
{
    HistoryEntry entry = HistoryEntry::make(question, QStringLiteral("Answer to ") + question, {},
                                            widget, session);
    // make() takes no date, so it is set afterwards. The reopening tests need exact distances
    // between entries, and some that lie out of order.
    entry.date = date;
    return entry;
}

} // namespace

class TestAskPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void agentOutcomes_data();
    void agentOutcomes();
    void answerStreamsAndIsStored();
    void streamedAnswerKnowsItsWebLinks();
    void historyWriteFailureIsShown();
    void noCardToolWithoutWidgetCore();
    void followUpKeepsSession();
    void newAnswerStartsFromItsOwnHeight();
    void secondQuestionSupersedesFirst();
    void supersededToolPublishesNothing();
    void preambleThenCard();
    void fourTurnLimit();
    void emptyReply();
    void errors_data();
    void errors();
    void sources_data();
    void sources();
    void runContinuesWhileClosed_data();
    void runContinuesWhileClosed();
    void cancelGoesBack_data();
    void cancelGoesBack();
    void newTopicForgetsConversation();

    void copyFeedback();
    void opening();
    void placeOpensInTheMapsApplicationWhenThereIsOne_data();
    void placeOpensInTheMapsApplicationWhenThereIsOne();
    void cardEdits();
    void clearHistoryKeepsAnswer();
    void reopenRebuildsConversation();
    void reopenWithoutSessionOrWithCard();
    void requestCarriesLatestExchanges();
    void historyClearedElsewhere();

    void previewOfFinishedAnswer();
    void previewTimesOut();
    void previewWithoutPage();
    void previewOfOldAnswerIsDropped();

private:
    void startVm(bool withTools = true);
    void openIsland() { m_vm->open(); }
    // Waits up to ten seconds of real time while events are handled; the fake clock does not move.
    // A timeout marks the test as failed but returns only from this helper, so the lines after the
    // call still run.
    void waitForRunEnd() { QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000); }
    QUrl page(const QString &path) const { return m_web->url(path); }
    void servePreviewPage(const QString &path, const QString &imagePath);
    void serveImage(const QString &path, int delayMs = 0);

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<ScopedFakeClock> m_clock;
    FixedMotionPreference m_motion;
    // Outlives the single test and is not reset by init(). A test that takes the key away has to
    // put it back, as errors() does.
    IslandTest::FixedKey m_keys;
    std::unique_ptr<FakeMessagesServer> m_server;
    std::unique_ptr<FixtureHttpServer> m_web;
    std::unique_ptr<ClaudeProvider> m_provider;
    // The tools, the agent and the URL opener are members by value and so are shared by all tests
    // of the run. init() clears what earlier tests left in them.
    FakeWidgetTools m_tools;
    FakeAgent m_agent;
    std::unique_ptr<IslandTest::AgentIslandFixture> m_agentIslands;
    // init() empties the list of opened URLs but leaves handledSchemes alone, so a test that sets
    // the schemes clears them itself.
    RecordingUrlOpener m_opener;
    std::unique_ptr<NotchViewModel> m_vm;
};

// Builds what the view model will need, but not the view model. The storage sandbox comes first,
// so that settings and history touched later land in it, and the shared motion and URL opener are
// replaced before any code under test can ask for them.
void TestAskPipeline::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    // The agent is off unless a test turns it on, as routing() and agentOutcomes() do before they
    // call startVm().
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), false);
    m_clock = std::make_unique<ScopedFakeClock>();
    MotionPreference::setShared(&m_motion);
    UrlOpener::setShared(&m_opener);
    m_opener.opened.clear();
    m_tools.calls.clear();
    m_tools.outcomes.clear();
    m_tools.hold = false;
    m_agent = FakeAgent();
    m_agentIslands = std::make_unique<IslandTest::AgentIslandFixture>();
    m_server = std::make_unique<FakeMessagesServer>();
    m_web = std::make_unique<FixtureHttpServer>();
    // If the server cannot listen, init() stops here as failed, and Qt Test then does not run the
    // test function, which would lack a provider.
    QVERIFY(m_web->listen());
    // Points the provider at the fake server. It is given the address of m_keys, not a key, which
    // is how errors() can remove the key after this line and restore it for the second attempt.
    m_provider
        = std::make_unique<ClaudeProvider>(&m_keys, ClaudeProvider::Options {m_server->baseUrl()});
}

void TestAskPipeline::cleanup()
{
    // The view model goes first because it was handed plain pointers to the agent services, the
    // provider, the tools and the agent. The shared opener and motion are reset only once nothing
    // is left to use them, and the storage sandbox goes last.
    m_vm.reset();
    m_agentIslands.reset();
    m_provider.reset();
    m_web.reset();
    m_server.reset();
    UrlOpener::setShared(nullptr);
    MotionPreference::setShared(nullptr);
    m_clock.reset();
    m_storage.reset();
}

// Separate from init() so that a test can first change settings, keys or the tray. The objects are
// passed as plain pointers and must outlive the view model.
void TestAskPipeline::startVm(bool withTools)
{
    m_vm = std::make_unique<NotchViewModel>(IslandTest::macBook(), m_agentIslands->services(),
                                            m_provider.get(), nullptr);
    // Without this call the pipeline has no card tool to offer, and a request carries web search
    // alone; noCardToolWithoutWidgetCore checks that case.
    if (withTools)
        m_vm->askPipeline()->setWidgetTools(&m_tools);
    // Set in each test, whether or not the agent is switched on. An empty list of utterances then
    // proves that the pipeline chose not to ask, not that there was no one to ask.
    m_vm->askPipeline()->setAgentHandoff(&m_agent);
}

// The image is named by a path without a host, such as "/thumb.png", so the preview has to resolve
// it against the page's address before it can fetch it from the same server.
void TestAskPipeline::servePreviewPage(const QString &path, const QString &imagePath)
{
    const QByteArray html = "<html><head><meta property=\"og:image\" content=\""
        + imagePath.toUtf8() + "\"></head><body>Page</body></html>";
    m_web->route(path, FixtureResponse::text(html, "text/html"));
}

// The delay holds back the response, not the drawing, so a test can act while the image request is
// under way.
void TestAskPipeline::serveImage(const QString &path, int delayMs)
{
    // The 40 by 30 size is what previewOfFinishedAnswer expects of the loaded thumbnail.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    FixtureResponse response = FixtureResponse::text(png, "image/png");
    response.delayMs = delayMs;
    m_web->route(path, response);
}

// --- routing

void TestAskPipeline::routing_data()
{
    // The rows cover the two conditions for asking the agent: it must be switched on, and the
    // question must not be one for a card. "weather in Paris" skips the agent although it is on,
    // while a calendar question goes to it.
    QTest::addColumn<bool>("agentOn");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("agentAsked");

    QTest::newRow("agent off") << false << "Remind me to call Anna" << false;
    QTest::newRow("widget question with agent on") << true << "weather in Paris" << false;
    QTest::newRow("agent on, not taken") << true << "Remind me to call Anna" << true;
    QTest::newRow("the calendar with agent on")
        << true << "What's on my calendar tomorrow?" << true;
}

void TestAskPipeline::routing()
{
    QFETCH(bool, agentOn);
    QFETCH(QString, question);
    QFETCH(bool, agentAsked);
    // Written before startVm(), so the view model sees the row's value from its start.
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), agentOn);
    startVm();
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Done.")));

    // The blanks and the line break must be gone by the time the question is used: the agent's
    // record is compared with the bare question, and the request's user text has to start with it.
    m_vm->askDraft()->setText(QStringLiteral("  ") + question + QStringLiteral("\n"));
    m_vm->askDraft()->submit();
    waitForRunEnd();

    QCOMPARE(m_agent.utterances, agentAsked ? QStringList {question} : QStringList {});
    // Whatever the route, the question ends as an ordinary ask: one user message, the card tool.
    QCOMPARE(m_server->requestCount(), 1);
    QVERIFY(m_server->request(0).toolNames().contains(WidgetTool));
    QCOMPARE(roles(m_server->request(0).messages()), QStringList {"user"});
    QVERIFY(m_server->request(0).lastUserText().startsWith(question));
    // Question and answer, and nothing more: an agent that declines leaves no trace in the
    // conversation.
    QCOMPARE(m_vm->askPipeline()->messages().size(), 2);
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Done."));
}

void TestAskPipeline::agentOutcomes_data()
{
    // The kind travels as an int and is cast back in the test. The other columns state what sets
    // the outcomes apart: a message alone gives the question back to the field, and an answer
    // alone is stored in history.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<IslandState>("screen");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("historyCount");

    QTest::newRow("answer") << int(AgentHandoffOutcome::Kind::Answer) << "You have 2 tasks today."
                            << IslandState::Answering << "" << 1;
    QTest::newRow("message") << int(AgentHandoffOutcome::Kind::Message) << "Nothing to confirm."
                             << IslandState::Listening << "plan my week" << 0;
    QTest::newRow("proposals") << int(AgentHandoffOutcome::Kind::ProposalsDrafted) << ""
                               << IslandState::Proposals << "" << 0;
    QTest::newRow("tasks saved") << int(AgentHandoffOutcome::Kind::TasksSaved) << ""
                                 << IslandState::Tasks << "" << 0;
}

void TestAskPipeline::agentOutcomes()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(IslandState, screen);
    QFETCH(QString, input);
    QFETCH(int, historyCount);
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), true);
    startVm();
    TaskStore &store = m_agentIslands->tasks;
    // Adds the task straight to the store, behind the model's back. The tasks model still shows
    // none, so finding one there later proves that the agent's answer made it read the store
    // again.
    store.createTask(store.listProjects().first().id, QStringLiteral("Call the bank"));
    QVERIFY(m_vm->agentIslands()->tasksModel()->tasks().isEmpty()); // not read again yet
    openIsland();
    m_agent.outcome = {AgentHandoffOutcome::Kind(kind), text};
    // The counter's value before the question, so the test can ask for exactly one more caret
    // request and not for a fixed number.
    const int caretRequests = m_vm->askDraft()->caretEndGeneration();

    m_vm->askPipeline()->ask(QStringLiteral("plan my week"));
    QTRY_COMPARE(m_vm->state(), screen);

    QVERIFY(!m_vm->askPipeline()->isStreaming());
    // When the agent takes the question, the model is not asked at all. No reply was queued on the
    // server either.
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(m_vm->askDraft()->text(), input);
    QCOMPARE(m_vm->answerActions()->entries().size(), historyCount);
    if (kind == int(AgentHandoffOutcome::Kind::Answer)) {
        QCOMPARE(m_vm->askPipeline()->answer(), text);
        QCOMPARE(m_vm->askPipeline()->messages().size(), 2);
        QCOMPARE(m_vm->answerActions()->entries().first().sessionId,
                 m_vm->askPipeline()->askSessionId());
        QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::None);
        // the agent may have changed tasks: the tasks island reads the store again
        QCOMPARE(m_vm->agentIslands()->tasksModel()->tasks().size(), 1);
    }
    if (kind == int(AgentHandoffOutcome::Kind::Message)) {
        QCOMPARE(m_vm->askPipeline()->errorText(), text);
        // the question given back is continued at its end
        QCOMPARE(m_vm->askDraft()->caretEndGeneration(), caretRequests + 1);
    }
}

// --- the road of a question

// An answer whose history entry cannot be written is still shown and kept for this run, and the
// answer screen's status line says it was not saved, until the next question.
void TestAskPipeline::historyWriteFailureIsShown()
{
    startVm();
    openIsland();
    AnswerScreenModel screen;
    screen.setViewModel(m_vm.get());
    const QString folder = QFileInfo(AppPaths::historyFile()).absolutePath();
    // The folder has to exist before it can be made unwritable, and in a new sandbox nothing may
    // have created it yet.
    QVERIFY(QDir().mkpath(folder));
    {
        // Holds only for the enclosing block. After it the folder can be written again, which the
        // second question relies on.
        UnwritableFolder unwritable(folder);
        m_server->enqueue(FakeTurn().text(QStringLiteral("Kept in memory.")).finish());
        m_vm->askDraft()->setText(QStringLiteral("First?"));
        m_vm->askDraft()->submit();
        waitForRunEnd();
        QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Kept in memory."));
        QCOMPARE(m_vm->answerActions()->entries().size(), 1);
        // the file is written off the main thread
        QTRY_VERIFY(m_vm->answerActions()->historySaveFailed());
        QVERIFY(screen.showsStatus());
        QCOMPARE(screen.status(), QStringLiteral("The history could not be saved."));
    }
    QVERIFY(storedEntries().isEmpty());

    m_server->enqueue(FakeTurn().text(QStringLiteral("Stored.")).finish());
    m_vm->askDraft()->setText(QStringLiteral("Second?"));
    m_vm->askDraft()->submit();
    waitForRunEnd();
    QVERIFY(!m_vm->answerActions()->historySaveFailed());
    QVERIFY(!screen.showsStatus());
    // Two and not one: the first entry was kept in memory when its save failed, and it is written
    // together with the second.
    QCOMPARE(storedEntries().size(), 2);
}

// Whether the answer links a web page itself is kept up as it streams, also when the link's
// mark is split between two deltas; a new answer starts over.
void TestAskPipeline::streamedAnswerKnowsItsWebLinks()
{
    startVm();
    openIsland();
    // The three pieces arrive 40 ms apart and cut the address inside "https". After the first
    // piece there is only "[the guide]" and no target; the mark is complete once the third has
    // arrived, so a check of single pieces would miss it.
    m_server->enqueue(FakeTurn()
                          .textPieces({QStringLiteral("See [the guide]"), QStringLiteral("(ht"),
                                       QStringLiteral("tps://visit.se/g) for walks.")},
                                      40)
                          .finish());
    QList<bool> links;
    // Asks during the signal itself, so each recorded value belongs to the text as it stood at
    // that moment.
    connect(m_vm->askPipeline(), &AskPipeline::answerChanged, this,
            [&] { links << m_vm->askPipeline()->answerLinksWebPage(); });
    m_vm->askDraft()->setText(QStringLiteral("Walks in Stockholm?"));
    m_vm->askDraft()->submit();
    waitForRunEnd();
    QVERIFY(links.size() >= 3);
    QCOMPARE(links.first(), false);
    QCOMPARE(links.last(), true);
    QVERIFY(m_vm->askPipeline()->answerLinksWebPage());

    // A bare address in parentheses has no "[title]" before it and does not count as a link.
    // Setting the answer directly also shows that the earlier true does not stick.
    m_vm->askPipeline()->setAnswer(QStringLiteral("No link (https://visit.se) here."));
    QVERIFY(!m_vm->askPipeline()->answerLinksWebPage());
}

// Follows an ordinary question from the field to the history file, with no agent and no card. The
// recorders are connected after the island is open, so the lists hold just the changes this
// question causes.
void TestAskPipeline::answerStreamsAndIsStored()
{
    startVm();
    openIsland();
    m_server->enqueue(
        FakeTurn()
            .textPieces({QStringLiteral("Paris is "), QStringLiteral("the capital.")}, 30)
            .finish());
    QList<IslandState> screens;
    connect(m_vm.get(), &NotchViewModel::stateChanged, this, [&] { screens << m_vm->state(); });
    QStringList answers;
    connect(m_vm->askPipeline(), &AskPipeline::answerChanged, this,
            [&] { answers << m_vm->askPipeline()->answer(); });

    m_vm->askDraft()->setText(QStringLiteral("What is the capital of France?"));
    m_vm->askDraft()->submit();
    // No event has been handled since submit(), so the change to the thinking screen and the start
    // of the run must happen within that call.
    QCOMPARE(m_vm->state(), IslandState::Thinking);
    QVERIFY(m_vm->askPipeline()->isStreaming());
    // The question stays in the field while the run goes on and is cleared when it succeeds, as
    // checked below. A failed run leaves it there to be sent again.
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("What is the capital of France?"));
    waitForRunEnd();

    QCOMPARE(screens, (QList<IslandState> {IslandState::Thinking, IslandState::Answering}));
    // Each signal shows the whole text so far, not the new piece. The list also shows that
    // starting with an already empty answer sends no signal of its own.
    QCOMPARE(answers, (QStringList {"Paris is ", "Paris is the capital."}));
    QCOMPARE(m_vm->askDraft()->text(), QString());
    QVERIFY(!m_vm->askPipeline()->hasStatus());
    QVERIFY(!m_vm->askPipeline()->hasError());

    const ReceivedMessagesRequest request = m_server->request(0);
    QCOMPARE(request.toolNames(), (QStringList {"web_search", WidgetTool}));
    QVERIFY(request.system().contains(WidgetTool));

    QCOMPARE(m_vm->askPipeline()->messages(),
             (QList<ChatMessage> {ChatMessage::user("What is the capital of France?"),
                                  ChatMessage::assistant("Paris is the capital.")}));
    const QList<HistoryEntry> stored = storedEntries();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().question, QStringLiteral("What is the capital of France?"));
    QCOMPARE(stored.first().answer, QStringLiteral("Paris is the capital."));
    QCOMPARE(stored.first().sessionId, m_vm->askPipeline()->askSessionId());
    // Compares the view model's list with what a fresh store reads back, so the saved entry must
    // survive coding and decoding unchanged.
    QCOMPARE(m_vm->answerActions()->entries(), stored);
    QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join('\n')));
}

void TestAskPipeline::noCardToolWithoutWidgetCore()
{
    startVm(/*withTools=*/false);
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Sunny.")));
    m_vm->askPipeline()->ask(QStringLiteral("weather in Paris"));
    waitForRunEnd();
    QCOMPARE(m_server->request(0).toolNames(), QStringList {"web_search"});
    QVERIFY(!m_server->request(0).system().contains(WidgetTool));
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Sunny."));
}

// Checks the session and the conversation sent along in two cases: a question asked on the answer
// screen continues both, and one asked after newTopic() starts both anew.
void TestAskPipeline::followUpKeepsSession()
{
    startVm();
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("First answer.")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Second answer.")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Third answer.")));

    m_vm->askPipeline()->ask(QStringLiteral("first"));
    waitForRunEnd();
    const QUuid session = m_vm->askPipeline()->askSessionId();

    m_vm->askPipeline()->ask(QStringLiteral("second")); // on the answer screen: a follow-up
    waitForRunEnd();
    QCOMPARE(m_vm->askPipeline()->askSessionId(), session);
    QCOMPARE(roles(m_server->request(1).messages()), (QStringList {"user", "assistant", "user"}));

    m_vm->askPipeline()->newTopic();
    m_vm->askPipeline()->ask(QStringLiteral("third")); // from the ask home: a new session and topic
    waitForRunEnd();
    QVERIFY(m_vm->askPipeline()->askSessionId() != session);
    QCOMPARE(roles(m_server->request(2).messages()), QStringList {"user"});

    const QList<HistoryEntry> stored = storedEntries();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(0).sessionId, stored.at(1).sessionId);
    QVERIFY(stored.at(2).sessionId != session);
}

// The answer screen tells its height again whenever the island may have forgotten it, also as a
// follow-up starts, while it still shows the answer before. That height is the last answer's: the
// new answer streams in an island of its own height, and from then on never shrinks.
void TestAskPipeline::newAnswerStartsFromItsOwnHeight()
{
    startVm();
    NotchRootModel root;
    root.setViewModel(m_vm.get());
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("A long answer.")));
    m_vm->askPipeline()->ask(QStringLiteral("first"));
    waitForRunEnd();
    root.setContentHeight(400); // laid out
    // Derives the height that is added around the content instead of writing it down, so the later
    // checks hold when that part of the layout changes.
    const double chrome = m_vm->measuredAnswerHeight() - 400;
    QCOMPARE(m_vm->layoutSize().height(), 400 + chrome + 2);

    // The stalled turn keeps the run streaming for the rest of the test, which the rule against
    // shrinking depends on.
    m_server->enqueue(FakeTurn().text(QStringLiteral("Short.")).stall());
    m_vm->askPipeline()->ask(QStringLiteral("second"));
    root.setContentHeight(120); // the thinking screen's
    QTRY_COMPARE(m_vm->state(), IslandState::Answering);
    root.setContentHeight(150); // the new answer's first words, laid out
    QVERIFY(m_vm->askPipeline()->isStreaming());
    // The new answer measures 150 plus the surrounding part. Neither the old 400 nor the thinking
    // screen's 120 may count as the height it is not allowed to fall below.
    QCOMPARE(m_vm->measuredAnswerHeight(), 150 + chrome);
    QCOMPARE(m_vm->layoutSize().height(),
             IslandSizing::size(IslandState::Answering, m_vm->sizingInput()).height());
    // A plain upper bound beside the computed size: were the old answer's height still in use, the
    // island would be over 400 high.
    QVERIFY(m_vm->layoutSize().height() < 300);
    root.setContentHeight(140); // reflowed while streaming: kept
    QCOMPARE(m_vm->measuredAnswerHeight(), 150 + chrome);
    // The stalled reply does not finish by itself, so the run is ended here.
    m_vm->askPipeline()->cancel();
}

// Asking again while an answer streams must replace the run at once: new run id, empty answer, and
// one stored entry, for the second question only.
void TestAskPipeline::secondQuestionSupersedesFirst()
{
    startVm();
    openIsland();
    // Sends some text and then goes quiet without ending, so the first run is certain to be still
    // open when the second question comes.
    m_server->enqueue(FakeTurn().text(QStringLiteral("Old text")).stall());
    m_server->enqueue(FakeTurn::reply(QStringLiteral("New answer.")));

    m_vm->askPipeline()->ask(QStringLiteral("first"));
    QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Old text"));
    const QUuid firstRun = m_vm->askPipeline()->runID();

    m_vm->askPipeline()->ask(QStringLiteral("second"));
    QVERIFY(m_vm->askPipeline()->runID() != firstRun);
    QCOMPARE(m_vm->askPipeline()->answer(), QString());
    waitForRunEnd();

    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("New answer."));
    QCOMPARE(m_vm->askPipeline()->question(), QStringLiteral("second"));
    const QList<HistoryEntry> stored = storedEntries();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().question, QStringLiteral("second"));
    // The failed first question stays in the conversation; the second follows it.
    QCOMPARE(m_vm->askPipeline()->messages().size(), 3);
    // Gives leftovers of the first run time to arrive, so that the last check would notice one
    // that overwrote the new answer.
    QTest::qWait(50);
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("New answer."));
}

// Supersedes a run while its tool call is suspended, then lets the lookup finish. The late card
// must not appear beside the second question's answer.
void TestAskPipeline::supersededToolPublishesNothing()
{
    startVm();
    openIsland();
    m_tools.hold = true;
    m_server->enqueue(toolTurn({}, QStringLiteral("toolu_1")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Second answer.")));

    m_vm->askPipeline()->ask(QStringLiteral("weather in Paris"));
    QTRY_COMPARE(m_tools.calls.size(), 1);
    QCOMPARE(m_vm->askPipeline()->statusText(), AskPipeline::loadingCardStatus);

    // The first call is already past its check of this flag and keeps waiting; from here on a new
    // call would not be held.
    m_tools.hold = false;
    m_vm->askPipeline()->ask(QStringLiteral("something else"));
    waitForRunEnd();
    Q_EMIT m_tools.released(); // the old lookup ends only now
    QTest::qWait(50);

    QVERIFY(!m_vm->askPipeline()->hasWidgetCard());
    // Two requests, one for each question. Had the old run gone on after its lookup, it would have
    // sent the tool result in a third.
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Second answer."));
}

// A full card round: the model writes some text and calls the tool, the lookup returns a card, and
// a second request brings the final answer. The text before the call is shown for a while but does
// not become part of the answer.
void TestAskPipeline::preambleThenCard()
{
    startVm();
    openIsland();
    m_server->enqueue(toolTurn(QStringLiteral("Let me check."), QStringLiteral("toolu_1")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("It is sunny in Paris.")));
    QStringList answers;
    connect(m_vm->askPipeline(), &AskPipeline::answerChanged, this,
            [&] { answers << m_vm->askPipeline()->answer(); });
    QStringList statuses;
    connect(m_vm->askPipeline(), &AskPipeline::statusChanged, this,
            [&] { statuses << m_vm->askPipeline()->statusText(); });
    QList<IslandState> screens;
    connect(m_vm.get(), &NotchViewModel::stateChanged, this, [&] { screens << m_vm->state(); });

    m_vm->askPipeline()->ask(QStringLiteral("weather in Paris"));
    waitForRunEnd();

    QCOMPARE(answers.first(), QStringLiteral("Let me check."));
    QCOMPARE(answers.at(1), QString()); // taken off the screen when the call arrives
    QVERIFY(statuses.contains(AskPipeline::loadingCardStatus));
    // The screen returns to thinking while the card loads, since the text was taken off it, and
    // answers again with the second turn.
    QCOMPARE(screens,
             (QList<IslandState> {IslandState::Thinking, IslandState::Answering,
                                  IslandState::Thinking, IslandState::Answering}));
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("It is sunny in Paris."));
    QCOMPARE(m_vm->askPipeline()->widgetCard(), std::optional<QJsonObject>(weatherCard()));

    // The second request carries the call and its result; the topic keeps only question and answer.
    QCOMPARE(m_tools.calls.size(), 1);
    QCOMPARE(m_tools.calls.first().id, QStringLiteral("toolu_1"));
    const QJsonArray sent = m_server->request(1).messages();
    // The assistant turn repeats the text and the call, and the user turn after it carries the
    // result. The result refers to the call by its id, here toolu_1, which is how the model
    // matches the two.
    QCOMPARE(roles(sent), (QStringList {"user", "assistant", "user"}));
    const QJsonArray assistantBlocks = sent.at(1).toObject().value("content").toArray();
    QCOMPARE(assistantBlocks.at(0).toObject().value("text").toString(),
             QStringLiteral("Let me check."));
    QCOMPARE(assistantBlocks.at(1).toObject().value("type").toString(), QStringLiteral("tool_use"));
    const QJsonObject result = sent.at(2).toObject().value("content").toArray().at(0).toObject();
    QCOMPARE(result.value("tool_use_id").toString(), QStringLiteral("toolu_1"));
    QCOMPARE(result.value("is_error").toBool(), false);
    // The call and its result serve this run's requests alone. A follow-up question would carry
    // the plain question and answer.
    QCOMPARE(m_vm->askPipeline()->messages().size(), 2);

    const QList<HistoryEntry> stored = storedEntries();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().answer, QStringLiteral("It is sunny in Paris."));
    QCOMPARE(stored.first().widget, std::optional<QJsonObject>(weatherCard()));
}

// A model that keeps calling the tool is stopped after four requests. The test covers that limit
// along with a run that ends with a card but no text.
void TestAskPipeline::fourTurnLimit()
{
    startVm();
    openIsland();
    // One turn more than the limit is queued, so the count of four comes from the pipeline
    // stopping and not from a server that ran out of replies.
    for (int i = 1; i <= 5; ++i)
        m_server->enqueue(toolTurn({}, QStringLiteral("toolu_%1").arg(i)));
    m_tools.outcomes = {
        {QStringLiteral(R"({"error":"fetch_failed","kind":"weather","ok":false})"), true,
         std::nullopt},
        {QStringLiteral(R"({"error":"fetch_failed","kind":"weather","ok":false})"), true,
         std::nullopt},
        {QStringLiteral(R"({"error":"fetch_failed","kind":"weather","ok":false})"), true,
         std::nullopt},
    }; // the fourth call brings the card

    m_vm->askPipeline()->ask(QStringLiteral("weather in Paris"));
    waitForRunEnd();

    QCOMPARE(m_server->requestCount(), 4);
    QCOMPARE(m_tools.calls.size(), 4);
    // Message 2 of the second request is the result of the first call, after the question and the
    // assistant's call. Its error mark tells the model that the lookup failed.
    QCOMPARE(m_server->request(1)
                 .messages()
                 .at(2)
                 .toObject()
                 .value("content")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("is_error")
                 .toBool(),
             true);
    // No text came, but the card of the last turn shows on the answer screen.
    QCOMPARE(m_vm->state(), IslandState::Answering);
    QVERIFY(m_vm->askPipeline()->hasWidgetCard());
    QVERIFY(!m_vm->askPipeline()->hasError());
    QCOMPARE(m_vm->askPipeline()->answer(), QString());
    // History and conversation go by text: with none received nothing is stored, and the
    // conversation keeps the question alone, although the card is on the screen.
    QVERIFY(storedEntries().isEmpty());
    QCOMPARE(m_vm->askPipeline()->messages().size(), 1);
}

// A turn that ends normally but without text counts as a failure: an error line, nothing stored,
// and the question back in the field.
void TestAskPipeline::emptyReply()
{
    startVm();
    openIsland();
    // A finished turn with no text, unlike a connection that closes early, which is the
    // "connection closed" row of errors().
    m_server->enqueue(FakeTurn().finish());
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Now an answer.")));

    m_vm->askPipeline()->ask(QStringLiteral("hello?"));
    waitForRunEnd();
    QCOMPARE(m_vm->state(), IslandState::Answering);
    QCOMPARE(m_vm->askPipeline()->errorText(), QStringLiteral("No answer received."));
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::None);
    QVERIFY(storedEntries().isEmpty());
    QCOMPARE(m_vm->askPipeline()->messages(), QList<ChatMessage> {ChatMessage::user("hello?")});
    QCOMPARE(m_vm->askDraft()->text(),
             QStringLiteral("hello?")); // given back, as after any failure

    // No empty assistant turn is ever sent back.
    m_vm->askDraft()->submit();
    waitForRunEnd();
    QCOMPARE(roles(m_server->request(1).messages()), QStringList {"user"});
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Now an answer."));
}

void TestAskPipeline::errors_data()
{
    // The turn is queued only when there is a key; in the rows without one it is a placeholder.
    // The partial column is the text that stays on the screen above the error.
    QTest::addColumn<FakeTurn>("turn");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("partial");
    QTest::addColumn<bool>("tray");

    QTest::newRow("no key") << FakeTurn() << false
                            << "API key is missing. Open Settings… from the menu."
                            << "" << true;
    // without a tray there is no menu to go to
    QTest::newRow("no key, no tray")
        << FakeTurn() << false
        << "API key is missing. Open Settings… with brimlet --settings or the launcher's "
           "Settings action."
        << "" << false;
    // A 401 gets a line of its own, and the server's wording is not shown. The 529 below shows its
    // number together with the server's message.
    QTest::newRow("refused key") << FakeTurn::apiError(401, "authentication_error",
                                                       "invalid x-api-key")
                                 << true << "Invalid API key."
                                 << "" << true;
    QTest::newRow("overloaded") << FakeTurn::apiError(529, "overloaded_error", "Overloaded") << true
                                << "Error 529: Overloaded"
                                << "" << true;
    QTest::newRow("error event after text")
        << FakeTurn().text("Half an ").errorEvent("Overloaded") << true << "Overloaded"
        << "Half an " << true;
    QTest::newRow("connection closed") << FakeTurn().cutOff() << true << "Connection closed"
                                       << "" << true;
}

void TestAskPipeline::errors()
{
    QFETCH(FakeTurn, turn);
    QFETCH(bool, withKey);
    QFETCH(QString, error);
    QFETCH(QString, partial);
    QFETCH(bool, tray);
    TrayAvailability trayAvailability(tray);
    TrayAvailability::setShared(&trayAvailability);
    // Clears the shared pointer before trayAvailability is destroyed, since locals go in reverse
    // order. It also runs when a failed check leaves the function early.
    auto restoreTray = qScopeGuard([] { TrayAvailability::setShared(nullptr); });
    // The provider already exists and looks the key up through m_keys, so removing it here is
    // enough to make the request fail.
    if (!withKey)
        m_keys.key.reset();
    startVm();
    openIsland();
    if (withKey)
        m_server->enqueue(turn);
    const int caretRequests = m_vm->askDraft()->caretEndGeneration();

    m_vm->askDraft()->setText(QStringLiteral("question"));
    m_vm->askDraft()->submit();
    waitForRunEnd();
    // Restored for the second attempt below and for the tests that follow, as init() does not
    // touch the key.
    m_keys.key = FakeMessagesServer::DefaultApiKey;

    // The question is back in the field, to be sent again as it is or continued at its end.
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("question"));
    QCOMPARE(m_vm->askDraft()->caretEndGeneration(), caretRequests + 1);

    QCOMPARE(m_vm->askPipeline()->errorText(), error);
    QCOMPARE(m_vm->askPipeline()->answer(), partial);
    QCOMPARE(m_vm->state(), IslandState::Answering);
    // no page was found: no thumbnail, not an empty plate above the error
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::None);
    QVERIFY(!m_vm->askPipeline()->hasStatus());
    QVERIFY(storedEntries().isEmpty());
    // the missing key's line is the way to the Claude pane, where the key is saved
    QCOMPARE(m_vm->askPipeline()->errorOpensSettings(), !withKey);
    QSignalSpy settingsRequested(&AppEvents::instance(), &AppEvents::settingsWindowRequested);
    // Called in each row, also where the error does not lead to settings; what the screen goes by
    // is errorOpensSettings(), checked above.
    m_vm->askPipeline()->openSettingsForError();
    // value() gives an empty default when no signal came, so a missing signal shows up as a failed
    // comparison and not as a read past the end.
    QCOMPARE(settingsRequested.value(0).value(0).toString(), QStringLiteral("claude"));

    // Sending it again does not repeat it in the conversation.
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Fine now.")));
    m_vm->askDraft()->submit();
    waitForRunEnd();
    QVERIFY(m_server->lastRequest().lastUserText().startsWith(u"question"));
    QCOMPARE(roles(m_server->lastRequest().messages()), QStringList {"user"});
    QCOMPARE(m_vm->askPipeline()->messages().size(), 2);
    QVERIFY(!m_vm->askPipeline()->hasError());
}

void TestAskPipeline::sources_data()
{
    QTest::addColumn<FakeTurn>("turn");
    QTest::addColumn<QStringList>("expected"); // "title|url"

    // Citations win over links in the text, so "the page" is left out. Of the four citations, the
    // exact repeat and the blocked host are dropped; the same address under another title stays,
    // which leaves two.
    QTest::newRow("citations, repeats and blocked hosts")
        << FakeTurn()
               .text("See [the page](https://other.example/x).")
               .citation("https://news.example/a", QStringLiteral("A"))
               .citation("https://news.example/a", QStringLiteral("A"))
               .citation("https://news.example/a", QStringLiteral("Another title"))
               .citation("https://api.open-meteo.com/v1/forecast", QStringLiteral("Forecast"))
               .finish()
        << QStringList {"A|https://news.example/a", "Another title|https://news.example/a"};
    // With no citation the links marked in the text are used. The mail address is not a web link
    // and is left out.
    QTest::newRow("no citations: links of the text")
        << FakeTurn()
               .text("See [the page](https://other.example/x) and mailto:me@example.com.")
               .finish()
        << QStringList {"the page|https://other.example/x"};
}

void TestAskPipeline::sources()
{
    QFETCH(FakeTurn, turn);
    QFETCH(QStringList, expected);
    startVm();
    openIsland();
    m_server->enqueue(turn);

    m_vm->askPipeline()->ask(QStringLiteral("news"));
    waitForRunEnd();

    QStringList got;
    for (const SourceLink &link : m_vm->askPipeline()->sources())
        got << link.title + QLatin1Char('|') + link.url;
    QCOMPARE(got, expected);
    // The stored entry must carry the filtered list as shown, not the citations as they were
    // received.
    QCOMPARE(storedEntries().first().sources, m_vm->askPipeline()->sources());
}

void TestAskPipeline::runContinuesWhileClosed_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<IslandState>("recall");
    QTest::addColumn<bool>("cue");

    QTest::newRow("answer") << "The answer." << IslandState::Answering << true;
    QTest::newRow("empty answer") << "" << IslandState::Listening << false;
}

// Closes the island in the middle of a run. The run has to finish and be stored without moving the
// closed island, and reopening has to lead to the right screen: the answer, or the ask home when
// nothing came.
void TestAskPipeline::runContinuesWhileClosed()
{
    QFETCH(QString, reply);
    QFETCH(IslandState, recall);
    QFETCH(bool, cue);
    startVm();
    openIsland();
    // Both replies take another 300 ms, so that the island is closed before the run ends. For the
    // empty reply a line starting with a colon is sent, which an event stream treats as a comment:
    // the connection stays open and no text results.
    m_server->enqueue(reply.isEmpty() ? FakeTurn().raw(": still there\n\n", 300).finish()
                                      : FakeTurn()
                                            .text(QStringLiteral("The "))
                                            .text(QStringLiteral("answer."), 300)
                                            .finish());

    m_vm->askPipeline()->ask(QStringLiteral("question"));
    if (!reply.isEmpty())
        QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("The "));
    m_vm->collapse();
    // Finishes the animation before the size is read, so that the comparison after the run is with
    // the resting closed size.
    m_clock->advance(1000ms); // the closing animation ends
    const QSizeF closed = m_vm->layoutSize();
    QSignalSpy screens(m_vm.get(), &NotchViewModel::stateChanged);
    // The fake clock stands still while the test waits in real time, so the run ends at exactly
    // this moment by that clock, and collapsedAt() can be compared for equality.
    const std::chrono::milliseconds end = m_clock->elapsed();
    waitForRunEnd();

    QCOMPARE(screens.size(), 0);
    QCOMPARE(m_vm->layoutSize(), closed);
    QCOMPARE(m_vm->askPipeline()->answer(), reply);
    // Set by the end of the run, not by the closing: when the island was closed, the outcome was
    // still open.
    QCOMPARE(m_vm->collapsedFromScreen(), std::optional<IslandState>(recall));
    QCOMPARE(m_vm->collapsedAt(), std::optional(end));
    QVERIFY(!m_vm->backgroundAskPending());
    // The cue is read 100 ms after the end of the run, to have it under way. An empty answer must
    // give no cue at all.
    m_clock->advance(100ms);
    QCOMPARE(m_vm->idleRainbowCue()->launchFlashIntensity() > 0, cue);
    QCOMPARE(storedEntries().size(), reply.isEmpty() ? 0 : 1);

    m_vm->open();
    QCOMPARE(m_vm->state(), recall);
    // the answer was never shown: it holds no room for a thumbnail
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::None);
}

void TestAskPipeline::cancelGoesBack_data()
{
    QTest::addColumn<bool>("partial");
    QTest::addColumn<IslandState>("screen");
    QTest::newRow("nothing received") << false << IslandState::Listening;
    QTest::newRow("part of an answer") << true << IslandState::Answering;
}

void TestAskPipeline::cancelGoesBack()
{
    QFETCH(bool, partial);
    QFETCH(IslandState, screen);
    startVm();
    openIsland();
    // Neither reply ends by itself, so cancel() is what ends the run. The delay of 200 ms leaves
    // time to close the island before the text arrives.
    m_server->enqueue(partial ? FakeTurn().text(QStringLiteral("Part"), 200).stall()
                              : FakeTurn().stall());
    m_vm->askPipeline()->ask(QStringLiteral("question"));
    // Makes sure the request has reached the server, so that a run in flight is cancelled and not
    // one about to start.
    QVERIFY(m_server->waitForRequests(1));
    if (partial) {
        // Text that arrives while the island is closed leaves it on the thinking screen.
        m_vm->collapse();
        QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Part"));
        m_clock->advance(1000ms);
        m_vm->open();
    }
    // Both rows cancel from the thinking screen, so the screen reached afterwards depends only on
    // whether text has arrived.
    QCOMPARE(m_vm->state(), IslandState::Thinking);

    m_vm->askPipeline()->cancel();
    QCOMPARE(m_vm->state(), screen);
    QVERIFY(!m_vm->askPipeline()->isStreaming());
    // Leaves time for the cancelled request to report back. It must neither store the part
    // received nor show the cancelling as an error.
    QTest::qWait(50);
    QVERIFY(storedEntries().isEmpty());
    QVERIFY(!m_vm->askPipeline()->hasError());
}

void TestAskPipeline::newTopicForgetsConversation()
{
    startVm();
    openIsland();
    // The answer contains a link so that there are sources to forget; with a plain answer that
    // check would prove nothing.
    m_server->enqueue(FakeTurn().text(QStringLiteral("See [x](https://example.org/x).")).finish());
    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();
    const QUuid session = m_vm->askPipeline()->askSessionId();
    const int focus = m_vm->askFocusGeneration();

    m_vm->askPipeline()->newTopic();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    QVERIFY(m_vm->askPipeline()->messages().isEmpty());
    QVERIFY(m_vm->askPipeline()->askSessionId() != session);
    QVERIFY(m_vm->askPipeline()->answer().isEmpty() && m_vm->askPipeline()->question().isEmpty()
            && m_vm->askPipeline()->sources().isEmpty());
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::None);
    // The ask field is asked to take the focus once more, so the next question can be typed
    // straight away.
    QCOMPARE(m_vm->askFocusGeneration(), focus + 1);
}

// --- answer actions

void TestAskPipeline::copyFeedback()
{
    startVm();
    m_vm->answerActions()->copyAnswer();
    QVERIFY(!m_vm->answerActions()->showCopied()); // nothing to copy

    m_server->enqueue(FakeTurn::reply(QStringLiteral("See [x](https://example.org/x).")));
    openIsland();
    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();

    m_vm->answerActions()->copyAnswer();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("See [x](https://example.org/x)."));
    QVERIFY(m_vm->answerActions()->showCopied());
    m_clock->advance(1000ms);
    // Copies again 1000 ms after the first time, while the notice still shows. The 1600 ms must
    // count anew from here: the first copy's time would run out at 1600, but the notice stays
    // until 2600.
    m_vm->answerActions()->copyAnswer();
    m_clock->advance(1599ms);
    QVERIFY(m_vm->answerActions()
                ->showCopied()); // 2.6 s after the first copy, 1.6 s after the second not yet
    m_clock->advance(1ms);
    QVERIFY(!m_vm->answerActions()->showCopied());
}

void TestAskPipeline::opening()
{
    startVm();
    openIsland();
    m_server->enqueue(toolTurn({}, QStringLiteral("toolu_1")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Sunny.")));
    // This card's source is a service's API host, which publicSourceURL() refuses, so the first
    // attempt to open it must do nothing.
    m_tools.outcomes = {{QStringLiteral(R"({"ok":true})"), false,
                         card(QStringLiteral("weather"),
                              QStringLiteral("https://api.open-meteo.com/v1/forecast"))}};
    m_vm->askPipeline()->ask(QStringLiteral("weather in Paris"));
    waitForRunEnd();

    m_vm->answerActions()->openWidgetSource(); // a service's API host is no page to open
    // Answer text comes from the model, so a link in it can have any scheme. Neither a local file
    // nor a script may reach the opener, and the island stays as it is.
    m_vm->answerActions()->openLink(QStringLiteral("file:///etc/passwd"));
    m_vm->answerActions()->openLink(QStringLiteral("javascript:alert(1)"));
    QVERIFY(m_opener.opened.isEmpty());
    QCOMPARE(m_vm->state(), IslandState::Answering);

    // Swaps in a card with a public page. The same action now opens it, which shows that the
    // source is taken from the current card.
    m_vm->answerActions()->updateWidgetCard(weatherCard());
    m_vm->answerActions()->openWidgetSource();
    QCOMPARE(m_opener.opened, QList<QUrl> {QUrl("https://weather.example/paris")});
    // A successful opening closes the island, while the refused ones above left it on the answer.
    QCOMPARE(m_vm->state(), IslandState::Idle);

    // The island was closed by the opening before, so it is opened again to check that a link from
    // the text closes it as well.
    m_vm->open();
    m_vm->answerActions()->openLink(QStringLiteral("https://news.example/a"));
    QCOMPARE(m_opener.opened.last(), QUrl("https://news.example/a"));
    QCOMPARE(m_vm->state(), IslandState::Idle);
}

// A place opens in the desktop's maps application when one takes "geo:" links, else on its map
// page.
void TestAskPipeline::placeOpensInTheMapsApplicationWhenThereIsOne_data()
{
    QTest::addColumn<bool>("mapsApplication");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("a maps application") << true << QUrl(QStringLiteral("geo:59.329300,18.068600"));
    QTest::newRow("none: the map page")
        << false
        << QUrl(QStringLiteral("https://www.openstreetmap.org/?mlat=59.3293&mlon=18.0686"));
}

void TestAskPipeline::placeOpensInTheMapsApplicationWhenThereIsOne()
{
    QFETCH(bool, mapsApplication);
    QFETCH(QUrl, opened);
    startVm();
    openIsland();
    // Makes the opener report that something takes "geo:" links. Without it, the same card has to
    // fall back to its web page.
    if (mapsApplication)
        m_opener.handledSchemes = {QStringLiteral("geo")};
    m_server->enqueue(toolTurn({}, QStringLiteral("toolu_1")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Here.")));
    const QUrl page(QStringLiteral("https://www.openstreetmap.org/?mlat=59.3293&mlon=18.0686"));
    // The card carries both targets, the "geo:" link and the map page, so the row's outcome
    // depends on the opener and not on the card.
    m_tools.outcomes = {
        {QStringLiteral(R"({"ok":true})"), false,
         WidgetCardModel(PlacePayload {.name = QStringLiteral("Stockholm"),
                                       .mapsURL = QUrl(QStringLiteral("geo:59.329300,18.068600")),
                                       .osmURL = page,
                                       .sourceURL = page})
             .toJson()}};
    m_vm->askPipeline()->ask(QStringLiteral("where is Stockholm"));
    waitForRunEnd();
    m_vm->answerActions()->openWidgetSource();
    QCOMPARE(m_opener.opened, QList<QUrl> {opened});
    // Cleared here because init() resets only the list of opened URLs, and a leftover scheme would
    // change the next row.
    m_opener.handledSchemes.clear();
}

void TestAskPipeline::cardEdits()
{
    startVm();
    HistoryEntry withoutCard = entryAt(QStringLiteral("q"), QUuid::createUuid(), m_clock->now());
    withoutCard.answer = QStringLiteral("Answer");
    // Places the entry directly in the store and opens it, so the test has an answer on screen
    // without a card and without asking the server.
    m_vm->answerActions()->history().append(withoutCard);
    m_vm->open();
    m_vm->answerActions()->openEntry(withoutCard);
    m_vm->updateMeasuredAnswerHeight(200);

    // A card reported while none is attached resets the measured height.
    m_vm->answerActions()->updateWidgetCard(
        card(QStringLiteral("equity"), QStringLiteral("https://quote.example/AAPL")));
    // Zero means not measured: the height of 200 belonged to the answer without a card, so the
    // screen has to measure again.
    QCOMPARE(m_vm->measuredAnswerHeight(), 0.0);
    // Set again so that the next step has a height to lose; at zero, keeping and resetting would
    // look the same.
    m_vm->updateMeasuredAnswerHeight(200);

    // Another period of the same kind keeps the size.
    QSignalSpy sizes(m_vm.get(), &NotchViewModel::layoutSizeChanged);
    m_vm->answerActions()->updateWidgetCard(
        card(QStringLiteral("equity"), QStringLiteral("https://quote.example/AAPL?range=1y")));
    QCOMPARE(m_vm->measuredAnswerHeight(), 200.0);
    QCOMPARE(sizes.size(), 0);

    // The stored entry keeps the card it was finished with.
    QVERIFY(!storedEntries().first().widget);
}

void TestAskPipeline::clearHistoryKeepsAnswer()
{
    startVm();
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Answer.")));
    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();
    const QUuid session = m_vm->askPipeline()->askSessionId();

    QVERIFY(m_vm->answerActions()->clearHistory());
    QVERIFY(m_vm->answerActions()->entries().isEmpty());
    QVERIFY(storedEntries().isEmpty());
    // Clearing removes what is stored, not what is on the screen. The conversation and session
    // remain too, so a follow-up can still be asked.
    QCOMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Answer."));
    QCOMPARE(m_vm->askPipeline()->messages().size(), 2);
    QCOMPARE(m_vm->askPipeline()->askSessionId(), session);
}

void TestAskPipeline::reopenRebuildsConversation()
{
    startVm();
    const QUuid session = QUuid::createUuid();
    const QDateTime t = m_clock->now();
    // stored out of date order, as an import or a clock change can leave them
    const HistoryEntry third = entryAt(QStringLiteral("third"), session, t.addSecs(30));
    const HistoryEntry first = entryAt(QStringLiteral("first"), session, t);
    const HistoryEntry other = entryAt(QStringLiteral("other"), QUuid::createUuid(), t.addSecs(5));
    const HistoryEntry second = entryAt(QStringLiteral("second"), session, t.addSecs(10));
    // The store receives them as third, first, other, second. Their dates run first, other (5 s
    // later), second (10 s) and third (30 s), so the conversation comes out right only if it is
    // sorted by date.
    for (const HistoryEntry &e : {third, first, other, second})
        m_vm->answerActions()->history().append(e);
    m_vm->open();
    m_vm->showHistory();
    QCOMPARE(m_vm->answerActions()->entries().size(), 4);

    m_vm->answerActions()->openHistoryEntry(second.id.toString(QUuid::WithoutBraces));
    QCOMPARE(m_vm->state(), IslandState::Answering);
    QVERIFY(m_vm->askPipeline()->answerCameFromHistory());
    QCOMPARE(m_vm->answerActions()->historyScrollAnchorId(),
             second.id.toString(QUuid::WithoutBraces));
    QCOMPARE(m_vm->askPipeline()->question(), QStringLiteral("second"));
    // The entries of the same session up to the opened one make up the conversation. "third" is
    // left out because it is later, and "other" because it belongs to another session, although
    // its date lies between the two.
    QCOMPARE(m_vm->askPipeline()->messages(),
             (QList<ChatMessage> {
                 ChatMessage::user("first"), ChatMessage::assistant("Answer to first"),
                 ChatMessage::user("second"), ChatMessage::assistant("Answer to second")}));
    QCOMPARE(m_vm->askPipeline()->askSessionId(), session);

    // A follow-up continues that session with the conversation up to the entry.
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Follow-up answer.")));
    m_vm->askPipeline()->ask(QStringLiteral("and then?"));
    waitForRunEnd();
    QVERIFY(m_vm->askPipeline()->answerCameFromHistory());
    // Two exchanges make four messages, and the follow-up is the fifth; "third" is not sent,
    // although it is stored in the same session.
    QCOMPARE(m_server->request(0).messages().size(), 5);
    QCOMPARE(storedEntries().last().sessionId, session);
}

// A long conversation sends only its latest 20 exchanges (the new question is the 20th); the
// conversation and the history keep all of it.
void TestAskPipeline::requestCarriesLatestExchanges()
{
    startVm();
    const QUuid session = QUuid::createUuid();
    HistoryEntry last;
    // Dates one second apart keep the order clear, and 25 exchanges become 50 messages when the
    // last entry is opened.
    for (int i = 1; i <= 25; ++i) {
        last = entryAt(QStringLiteral("q%1").arg(i), session, m_clock->now().addSecs(i));
        m_vm->answerActions()->history().append(last);
    }
    m_vm->open();
    m_vm->showHistory();
    m_vm->answerActions()->openHistoryEntry(last.id.toString(QUuid::WithoutBraces));
    QCOMPARE(m_vm->askPipeline()->messages().size(), 50);

    m_server->enqueue(FakeTurn::reply(QStringLiteral("Still here.")));
    m_vm->askPipeline()->ask(QStringLiteral("q26"));
    waitForRunEnd();
    const QJsonArray sent = m_server->request(0).messages();
    // 19 complete exchanges of two messages and the new question: 19 * 2 + 1 = 39. Counting back
    // from q26, the oldest one sent is q7, and the list still starts with a user turn.
    QCOMPARE(sent.size(), 39);
    QCOMPARE(sent.first().toObject().value(u"role"_qs).toString(), u"user"_qs);
    QVERIFY(QJsonDocument(sent.first().toObject()).toJson().contains("q7"));
    QVERIFY(QJsonDocument(sent.last().toObject()).toJson().contains("q26"));
    // The shortening applies to the request alone: the 50 messages are still there, joined by the
    // new question and its answer.
    QCOMPARE(m_vm->askPipeline()->messages().size(), 52);
}

void TestAskPipeline::reopenWithoutSessionOrWithCard()
{
    startVm();
    const HistoryEntry lone
        = entryAt(QStringLiteral("lone"), QUuid::createUuid(), m_clock->now(), weatherCard());
    m_vm->open();
    m_vm->answerActions()->openEntry(lone); // not in the store: its own pair
    QCOMPARE(
        m_vm->askPipeline()->messages(),
        (QList<ChatMessage> {ChatMessage::user("lone"), ChatMessage::assistant("Answer to lone")}));
    QCOMPARE(m_vm->askPipeline()->widgetCard(), std::optional<QJsonObject>(weatherCard()));
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(),
             PreviewKind::None); // a card, no thumbnail
}

void TestAskPipeline::historyClearedElsewhere()
{
    startVm();
    m_vm->answerActions()->history().append(
        entryAt(QStringLiteral("q"), QUuid::createUuid(), m_clock->now()));
    m_vm->showHistory();
    QCOMPARE(m_vm->answerActions()->entries().size(), 1);

    // Clears the stored history without going through the view model, as another part of the
    // program could. The open list has to find out by itself.
    QVERIFY(HistoryStore::clearAll());
    QCOMPARE(m_vm->answerActions()->entries().size(), 1); // on a later turn
    QTRY_VERIFY(m_vm->answerActions()->entries().isEmpty());
}

// --- link preview

void TestAskPipeline::previewOfFinishedAnswer()
{
    servePreviewPage(QStringLiteral("/article"), QStringLiteral("/thumb.png"));
    serveImage(QStringLiteral("/thumb.png"));
    startVm();
    openIsland();
    const QString pageUrl = page(QStringLiteral("/article")).toString();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Read [this](%1).").arg(pageUrl)));
    QList<PreviewKind> kinds;
    // The state can change without its kind changing, for example when other details of it are
    // set, so repeats in a row are left out and the list shows the stages alone.
    connect(m_vm->answerLinkPreview(), &AnswerLinkPreview::stateChanged, this, [&] {
        if (kinds.isEmpty() || kinds.last() != m_vm->answerLinkPreview()->linkPreviewKind())
            kinds << m_vm->answerLinkPreview()->linkPreviewKind();
    });

    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();
    QTRY_COMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Ready);
    // Nothing is shown at first, then room is held for a thumbnail while the answer is not yet
    // settled, then the page and image are fetched, and then the image is there.
    QCOMPARE(kinds,
             (QList<PreviewKind> {PreviewKind::None, PreviewKind::Reserved, PreviewKind::Loading,
                                  PreviewKind::Ready}));
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewPage(), QUrl(pageUrl));
    QVERIFY(m_vm->answerLinkPreview()->linkPreviewFadesIn());
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewImage().size(), QSize(40, 30));

    // Reopened, the same page comes from the caches: reserved, then ready without a fade.
    const HistoryEntry stored = m_vm->answerActions()->entries().first();
    // Leaves the answer, and with it the preview, so that opening the entry has to build the
    // preview again from nothing.
    m_vm->askPipeline()->newTopic();
    // Counted after the first preview is ready, so an unchanged number later proves that the page
    // was not fetched a second time.
    const int pageRequests = m_web->requestCount(QStringLiteral("/article"));
    // Emptied after newTopic(), whose own reset of the preview would otherwise be part of the
    // list.
    kinds.clear();
    m_vm->answerActions()->openEntry(stored);
    QTRY_COMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Ready);
    QCOMPARE(kinds,
             (QList<PreviewKind> {PreviewKind::None, PreviewKind::Reserved, PreviewKind::Loading,
                                  PreviewKind::Ready}));
    QVERIFY(!m_vm->answerLinkPreview()->linkPreviewFadesIn());
    QCOMPARE(m_web->requestCount(QStringLiteral("/article")), pageRequests);
}

void TestAskPipeline::previewTimesOut()
{
    FixtureResponse slow = FixtureResponse::text("<html></html>", "text/html");
    // Three seconds of real time, so that the page has not answered by the time the fake clock
    // passes the waiting limit.
    slow.delayMs = 3000;
    m_web->route(QStringLiteral("/slow"), slow);
    startVm();
    openIsland();
    const QUrl slowPage = page(QStringLiteral("/slow"));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Read [this](%1).").arg(slowPage.toString())));

    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();
    // The request must be out before the clock is advanced; otherwise the limit would not yet be
    // running and the jump would pass it by.
    QTRY_COMPARE(m_web->requestCount(QStringLiteral("/slow")), 1);
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Loading);
    // Reaches the limit at once by the fake clock, so the test does not have to sit through the
    // wait.
    m_clock->advance(AnswerLinkPreview::metaWait);
    QTRY_COMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Fallback);
    // The fallback keeps the page's address, since the link still works although no image came in
    // time.
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewPage(), slowPage);

    // The page stays without an image for the rest of the run, with no new request.
    m_vm->answerActions()->openEntry(m_vm->answerActions()->entries().first());
    QTRY_COMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Fallback);
    QCOMPARE(m_web->requestCount(QStringLiteral("/slow")), 1);
}

void TestAskPipeline::previewWithoutPage()
{
    startVm();
    openIsland();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("No links here.")));
    m_vm->askPipeline()->ask(QStringLiteral("question"));
    waitForRunEnd();
    // A finished answer without any link still ends in the fallback, but one with no page behind
    // it. After an error or an empty reply the kind is None instead.
    QTRY_COMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Fallback);
    QVERIFY(!m_vm->answerLinkPreview()->state().pageURL());
}

void TestAskPipeline::previewOfOldAnswerIsDropped()
{
    servePreviewPage(QStringLiteral("/article"), QStringLiteral("/thumb.png"));
    // The 300 ms delay leaves time to ask the second question while the first answer's image is
    // still on its way.
    serveImage(QStringLiteral("/thumb.png"), 300);
    startVm();
    openIsland();
    m_server->enqueue(
        FakeTurn::reply(QStringLiteral("Read [this](%1).").arg(page("/article").toString())));
    // Stalls after its text, so the second answer stays unfinished and its preview has to remain
    // at holding room.
    m_server->enqueue(FakeTurn().text(QStringLiteral("Thinking about it")).stall());

    m_vm->askPipeline()->ask(QStringLiteral("first"));
    waitForRunEnd();
    QTRY_COMPARE(m_web->requestCount(QStringLiteral("/thumb.png")), 1); // the image is on its way
    m_vm->askPipeline()->ask(QStringLiteral("second"));
    QTRY_COMPARE(m_vm->askPipeline()->answer(), QStringLiteral("Thinking about it"));
    // Longer than the image's 300 ms delay, so the old image has had its chance to arrive before
    // the check.
    QTest::qWait(500); // the old image answers meanwhile
    // The room held belongs to the second answer. Had the old image been accepted, the kind would
    // have become Ready.
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(), PreviewKind::Reserved);
}

QTEST_MAIN(TestAskPipeline)
#include "tst_askpipeline.moc"
