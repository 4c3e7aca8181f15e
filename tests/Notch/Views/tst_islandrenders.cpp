// The island's screens drawn for real: the root view over a running view-model, its answers
// streamed from a scripted model server, pages and preview images from a local web server. The
// renders go to BRIMLET_SCREENSHOT_DIR when it is set.

#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/HomeUpcomingModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "App/WidgetAskTools.h"
#include "FakeMessagesServer.h"
#include "IslandRootWindow.h"
#include "IslandTestSupport.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/LLMError.h"
#include "MiniApps/MiniAppOrderStore.h"
#include "MiniApps/MiniAppPinStore.h"
#include "MiniApps/Packages/MiniAppDefaultSeed.h"
#include "Notch/Controller/AnswerMarkdownMetrics.h"
#include "Notch/Controller/AskAgentHandoff.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/Views/AnswerMarkdownText.h"
#include "Notch/Views/AnswerScreenModel.h"
#include "Notch/Views/IslandScreenSlots.h"
#include "Notch/Views/NotchRootModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Process/AppEvents.h"
#include "Screenshot.h"
#include "Storage/AppPaths.h"
#include "Storage/HistoryEntry.h"
#include "Storage/HistoryStore.h"
#include "Widgets/Payloads/WidgetCardModel.h"
#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/Providers/DefaultWidgetProviders.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QNetworkProxyFactory>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

void brimletImportQmlPlugins();

namespace {

// Sends requests for the pages the answers cite to the local web server, as a proxy would; every
// other request goes out directly (the model server is local already).
class CitedPagesProxy : public QNetworkProxyFactory
{
public:
    explicit CitedPagesProxy(quint16 port)
        : m_port(port)
    {
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.url().host().endsWith(QLatin1String(".example.org")))
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port)};
        return {QNetworkProxy::NoProxy};
    }

private:
    quint16 m_port;
};

// A picture for the page's preview: an evening sky over a skyline.
QByteArray previewPng()
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(40, 52, 110));
    sky.setColorAt(0.6, QColor(226, 118, 90));
    sky.setColorAt(1, QColor(250, 196, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 226, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(220, 120), 26, 26);
    painter.setBrush(QColor(26, 24, 40));
    const int heights[] = {60, 90, 70, 120, 80, 100, 65, 85, 110, 75};
    for (int k = 0; k < 10; ++k)
        painter.drawRect(k * 32, 200 - heights[k], 30, heights[k]);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The card tool as the program has it, but every call answers with one card of the fixture file
// (the pictures it names are not served: they show their placeholders).
class FixtureCardTools : public WidgetAskTools
{
public:
    explicit FixtureCardTools(QJsonObject card)
        : WidgetAskTools(WidgetProviders {})
        , m_card(std::move(card))
    {
    }
    QCoro::Task<Outcome> execute(LLMToolCall call, CancelToken cancel) override
    {
        Q_UNUSED(call);
        Q_UNUSED(cancel);
        co_return Outcome {QStringLiteral(R"({"ok":true})"), false, m_card};
    }

private:
    QJsonObject m_card;
};

QJsonObject fixtureCard(const QString &name)
{
    QFile file(QStringLiteral(BRIMLET_FIXTURES_DIR "/cards/cards.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(name).toObject();
}

// The personal agent saving whatever proposals it is asked to confirm.
class SavingAgent : public AskAgentHandoff
{
public:
    QCoro::Task<AgentHandoffOutcome> handle(QString, QList<ChatMessage>, CancelToken) override
    {
        co_return AgentHandoffOutcome {AgentHandoffOutcome::Kind::TasksSaved, {}};
    }
};

// The personal agent answering every utterance with one outcome the test sets.
class ScriptedAgent : public AskAgentHandoff
{
public:
    AgentHandoffOutcome outcome = AgentHandoffOutcome::notHandled();
    QCoro::Task<AgentHandoffOutcome> handle(QString, QList<ChatMessage>, CancelToken) override
    {
        AgentHandoffOutcome result = outcome;
        co_return result;
    }
};

HistoryEntry entry(const QString &question, const QString &answer, const QUuid &session,
                   const QDateTime &date)
{
    HistoryEntry e = HistoryEntry::make(question, answer, {}, std::nullopt, session);
    e.date = date;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(FakeTurn)

class TestIslandRenders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void askHome();
    void streamingAnswerWithChipsAndThumbnail();
    void historyByThread();
    void historyFromTheKeyboard();
    void historyThreadMenuFromItsChevron_data();
    void historyThreadMenuFromItsChevron();
    void askAndReopenThroughTheViews();
    void answerScreenMadeWhileThinking();
    void answerScreenFinishedWhenTheTextComesFirst();
    void questionCancelledWhileTheAnswerIsMade();
    void cardOnTheAnswerAndFromHistory();
    void agentScreens();
    void longAnswerKeepsTheFollowUpField_data();
    void longAnswerKeepsTheFollowUpField();
    void streamedAnswerFollowsItsEnd();
    void questionBackAfterAFailure_data();
    void questionBackAfterAFailure();
    void cardKeepsTheFollowUpFieldWhole_data();
    void cardKeepsTheFollowUpFieldWhole();
    void emptyScreensFitTheirContent();
    void popupsStayInsideTheIsland();
    void appsScreenAndAnOpenApp();
    void screenSwitchHalfway();
    void appsScreenEmpty();
    void askHomeWithActivitiesAndPins();
    void tallAskHomeFadesAtTheIslandsEdge();
    void installPromptFromTheGateway();
    void appsHelp();
    void keyboardReachesTheAppsScreenAndBack();
    void todayStripFromTheKeyboard();
    void screenMadeAheadTakesNoPointer();
    void missingKeyLineFromTheKeyboard();
    void keyboardFollowsAScreenSwitch_data();
    void keyboardFollowsAScreenSwitch();
    void keyboardToATaskAskedInPlace_data();
    void keyboardToATaskAskedInPlace();

private:
    void startIsland();
    QQuickItem *findItem(const QString &typeName,
                         const std::function<bool(QQuickItem *)> &match = {});
    // the view of `screen`'s content (a Loader), the one made ahead included
    QQuickItem *slotView(IslandState screen);
    QString shownAnswerText();
    // the task row the keyboard is on, or null
    QQuickItem *focusedTaskRow();
    // Tabs (at most 40 times) until the keyboard is on an item `wanted` takes; that item, or null.
    QQuickItem *tabTo(const std::function<bool(QQuickItem *)> &wanted);
    // Tabs to the button whose tooltip is `tooltip`.
    QQuickItem *tabToButton(const QString &tooltip);
    // The tooltip shown saying `text`, or null.
    QQuickItem *toolTipSaying(const QString &text);
    // how `item` lies outside the part of `screen` the window shows; empty when it lies inside
    QString outOfSight(QQuickItem *item, QQuickItem *screen);
    void settle() { QTest::qWait(450); }
    bool save(const QString &name);
    QImage islandImage();

    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    FixedMotionPreference m_motion {true};
    IslandTest::FixedKey m_keys;
    RecordingUrlOpener m_opener;
    std::unique_ptr<FakeMessagesServer> m_server;
    std::unique_ptr<FixtureHttpServer> m_web;
    std::unique_ptr<CitedPagesProxy> m_proxy;
    std::unique_ptr<ClaudeProvider> m_provider;
    std::unique_ptr<IslandTest::AgentIslandFixture> m_agent;
    std::unique_ptr<NotchViewModel> m_vm;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestIslandRenders::initTestCase()
{
    brimletImportQmlPlugins();
}

void TestIslandRenders::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), false);
    MotionPreference::setShared(&m_motion);
    UrlOpener::setShared(&m_opener);
    m_server = std::make_unique<FakeMessagesServer>();
    m_agent = std::make_unique<IslandTest::AgentIslandFixture>();
    m_web = std::make_unique<FixtureHttpServer>();
    QVERIFY(m_web->listen());
    m_proxy = std::make_unique<CitedPagesProxy>(quint16(m_web->baseUrl().port()));
    QNetworkProxyFactory::setApplicationProxyFactory(m_proxy.release());
    m_provider
        = std::make_unique<ClaudeProvider>(&m_keys, ClaudeProvider::Options {m_server->baseUrl()});
}

void TestIslandRenders::cleanup()
{
    m_window.reset();
    m_engine.reset();
    m_vm.reset();
    m_agent.reset();
    m_provider.reset();
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    m_web.reset();
    m_server.reset();
    UrlOpener::setShared(nullptr);
    MotionPreference::setShared(nullptr);
    m_storage.reset();
}

void TestIslandRenders::startIsland()
{
    m_vm = std::make_unique<NotchViewModel>(IslandTest::macBook(), m_agent->services(),
                                            m_provider.get(), nullptr);

    m_engine = std::make_unique<QQmlEngine>();
    // a desktop behind the island, so its glass and shadows read as they would on screen
    m_window = IslandTest::showIsland(*m_engine, m_vm.get(), QSize(640, 600), R"(
        import QtQuick
        import Brimlet.Notch.Controller
        import Brimlet.Notch.Views
        Rectangle {
            required property NotchViewModel vm
            gradient: Gradient {
                GradientStop { position: 0; color: "#4a5a78" }
                GradientStop { position: 1; color: "#8d7a86" }
            }
            NotchRootView { anchors.fill: parent; vm: parent.vm }
        })");
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

namespace {

// The first item below `item`, depth first, that `match` takes, or null.
QQuickItem *firstItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (match(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = firstItem(child, match))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *TestIslandRenders::findItem(const QString &typeName,
                                        const std::function<bool(QQuickItem *)> &match)
{
    return firstItem(m_window->contentItem(), [&](QQuickItem *item) {
        return item->isVisible()
            && QString::fromLatin1(item->metaObject()->className()).startsWith(typeName)
            && (!match || match(item));
    });
}

QQuickItem *TestIslandRenders::tabTo(const std::function<bool(QQuickItem *)> &wanted)
{
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (QQuickItem *focused = m_window->activeFocusItem(); focused && wanted(focused))
            return focused;
    }
    return nullptr;
}

QQuickItem *TestIslandRenders::tabToButton(const QString &tooltip)
{
    return tabTo([&](QQuickItem *item) { return item->property("tooltip").toString() == tooltip; });
}

QQuickItem *TestIslandRenders::toolTipSaying(const QString &text)
{
    return findItem(QStringLiteral("IslandToolTip"),
                    [&](QQuickItem *item) { return item->property("text").toString() == text; });
}

QQuickItem *TestIslandRenders::slotView(IslandState screen)
{
    return firstItem(m_window->contentItem(), [&](QQuickItem *item) {
        const auto *slot = qvariant_cast<IslandScreenSlot *>(item->property("slot"));
        return slot && slot->screen() == screen;
    });
}

QString TestIslandRenders::shownAnswerText()
{
    auto *text = qobject_cast<AnswerMarkdownText *>(findItem(QStringLiteral("AnswerMarkdownText")));
    return text ? text->plainText() : QString();
}

QImage TestIslandRenders::islandImage()
{
    const QImage image = m_window->grabWindow();
    // the island and a margin around it
    const QSizeF island = m_vm->layoutSize();
    const QRect crop(int((640 - island.width()) / 2) - 24, 0, int(island.width()) + 48,
                     int(island.height()) + 24);
    return image.copy(crop);
}

QQuickItem *TestIslandRenders::focusedTaskRow()
{
    QQuickItem *row = m_window->activeFocusItem();
    while (row && row->property("taskId").toString().isEmpty())
        row = row->parentItem();
    return row;
}

QString TestIslandRenders::outOfSight(QQuickItem *item, QQuickItem *screen)
{
    const QRectF shown = screen->mapRectToScene(QRectF(0, 0, screen->width(), screen->height()))
        & QRectF(0, 0, m_window->width(), m_window->height());
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // the island's springs come to rest within a hundredth of a point of their target
    constexpr double rest = 0.01;
    if (rect.top() >= shown.top() - rest && rect.bottom() <= shown.bottom() + rest)
        return {};
    return u"%1..%2 outside %3..%4"_qs.arg(rect.top())
        .arg(rect.bottom())
        .arg(shown.top())
        .arg(shown.bottom());
}

bool TestIslandRenders::save(const QString &name)
{
    return saveScreenshot(islandImage(), name);
}

void TestIslandRenders::askHome()
{
    startIsland();
    m_vm->open();
    settle();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    QVERIFY(save(QStringLiteral("ask-home.png")));

    m_vm->askDraft()->setText(
        QStringLiteral("How far is it from Stockholm to Uppsala by train, and how "
                       "long does it take?"));
    settle();
    QVERIFY(m_vm->askFieldHeight() > 40); // two lines
    QVERIFY(save(QStringLiteral("ask-home-typed.png")));
}

void TestIslandRenders::streamingAnswerWithChipsAndThumbnail()
{
    const QString page = QStringLiteral("http://www.visitstockholm.example.org/walks");
    m_web->route(
        page,
        FixtureResponse::text("<html><head><meta property=\"og:image\" "
                              "content=\"http://img.visitstockholm.example.org/evening.png\">"
                              "</head><body>Walks</body></html>",
                              "text/html"));
    m_web->route(QStringLiteral("http://img.visitstockholm.example.org/evening.png"),
                 FixtureResponse::text(previewPng(), "image/png"));
    startIsland();
    m_vm->open();

    m_server->enqueue(
        FakeTurn()
            .webSearch(QStringLiteral("Stockholm evening walks"))
            .textPieces({QStringLiteral("Three **evening walks** in Stockholm:\n\n"),
                         QStringLiteral("- *Monteliusvägen*: a cliffside path on Södermalm with "
                                        "the best view over Riddarfjärden at sunset.\n"),
                         QStringLiteral("- *Djurgården*: flat paths along the water, about "
                                        "`4 km` round the island.\n"),
                         QStringLiteral("- *Gamla stan*: narrow lanes that are quiet after the "
                                        "shops close.\n\nBring a layer: it cools quickly by the "
                                        "water.")})
            .citation(page, QStringLiteral("Evening walks in Stockholm"))
            .citation(QStringLiteral("https://en.wikipedia.example.org/wiki/Monteliusv%C3%A4gen"),
                      QStringLiteral("Monteliusvägen – Wikipedia"))
            .citation(QStringLiteral("https://www.kartor.example.org/djurgarden"),
                      QStringLiteral("Djurgården map"))
            .stall());
    m_vm->askPipeline()->ask(QStringLiteral("Any nice evening walks in Stockholm?"));
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->askPipeline()->answer().contains(QLatin1String("Bring a layer")),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_vm->askPipeline()->sources().size(), 3, 10000);
    QVERIFY(m_vm->askPipeline()->isStreaming());
    settle();

    auto *text = qobject_cast<AnswerMarkdownText *>(findItem(QStringLiteral("AnswerMarkdownText")));
    QVERIFY(text);
    QTRY_VERIFY_WITH_TIMEOUT(text->plainText().startsWith(QLatin1String("Three evening walks")),
                             10000);
    QVERIFY(save(QStringLiteral("answer-streaming.png")));
}

void TestIslandRenders::historyByThread()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QUuid trip = QUuid::createUuid();
    m_storage->writeHistory({
        entry(QStringLiteral("What's the capital of Australia?"),
              QStringLiteral("**Canberra** — chosen in 1908 as a compromise between Sydney and "
                             "Melbourne."),
              QUuid::createUuid(), now.addSecs(-7200)),
        entry(QStringLiteral("Plan a weekend in Lisbon"),
              QStringLiteral("Start in *Alfama* at the castle, then take tram 28 down to "
                             "[Baixa](https://lisbon.example.org)."),
              trip, now.addSecs(-3600)),
        entry(QStringLiteral("Where should we eat on Saturday night?"),
              QStringLiteral("Try the tascas of Bairro Alto, or `Time Out Market` for variety."),
              trip, now.addSecs(-3500)),
        entry(QStringLiteral("And how do we get to Sintra?"),
              QStringLiteral("Trains leave Rossio every 20 minutes; the ride takes 40 minutes."),
              trip, now.addSecs(-3400)),
        entry(QStringLiteral("Convert 72 °F to Celsius"),
              QStringLiteral("72 °F is about **22.2 °C**."), QUuid::createUuid(), now.addSecs(-60)),
    });
    startIsland();
    m_vm->open();
    m_vm->showHistory();
    settle();
    QVERIFY(save(QStringLiteral("history.png")));

    QQuickItem *chevron = findItem(QStringLiteral("IslandIconButton"), [](QQuickItem *item) {
        return item->property("icon").toString() == QLatin1String("chevron.right");
    });
    QVERIFY(chevron);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      chevron->mapToScene(QPointF(11, 18)).toPoint());
    settle();
    QVERIFY(save(QStringLiteral("history-expanded.png")));
}

// A history row is a Tab stop like a button: the menu key opens its context menu (Esc gives the
// keyboard back to the row), Return opens the entry; a row deleted from its menu hands the
// keyboard to the row that takes its place. Up and Down go from row to row.
void TestIslandRenders::historyFromTheKeyboard()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_storage->writeHistory({
        entry(QStringLiteral("What's the capital of Australia?"), QStringLiteral("Canberra."),
              QUuid::createUuid(), now.addSecs(-7200)),
        entry(QStringLiteral("Convert 72 °F to Celsius"), QStringLiteral("About 22.2 °C."),
              QUuid::createUuid(), now.addSecs(-60)),
    });
    startIsland();
    m_vm->open();
    m_vm->showHistory();
    settle();
    const auto rowOf = [](QQuickItem *item) -> QQuickItem * {
        for (; item; item = item->parentItem()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"HistoryRow"))
                return item;
        }
        return nullptr;
    };
    QQuickItem *row = nullptr;
    for (int step = 0; step < 12 && !row; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        row = rowOf(m_window->activeFocusItem());
    }
    QVERIFY(row);
    QQuickItem *plate = m_window->activeFocusItem();
    QCOMPARE(row->property("question").toString(), QStringLiteral("Convert 72 °F to Celsius"));
    QVERIFY(save(QStringLiteral("history-keyboard.png")));
    // Down and Up go from row to row, and stay at the ends
    const auto focusedQuestion = [&] {
        QQuickItem *holder = rowOf(m_window->activeFocusItem());
        return holder ? holder->property("question").toString() : QString();
    };
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(focusedQuestion(), QStringLiteral("What's the capital of Australia?"));
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(focusedQuestion(), QStringLiteral("What's the capital of Australia?"));
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QCOMPARE(m_window->activeFocusItem(), plate);
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QCOMPARE(m_window->activeFocusItem(), plate);

    const auto deleteItem = [this] {
        return findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
            return item->property("text").toString() == QLatin1String("Delete");
        });
    };
    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QTRY_VERIFY(deleteItem());
    QVERIFY(save(QStringLiteral("history-keyboard-menu.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!deleteItem());
    QCOMPARE(m_vm->state(), IslandState::History);
    QTRY_COMPARE(m_window->activeFocusItem(), plate);

    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState::Answering);
    QCOMPARE(m_vm->askPipeline()->question(), QStringLiteral("Convert 72 °F to Celsius"));

    // deleted from its menu, the row hands the keyboard to the row that takes its place
    m_vm->showHistory();
    settle();
    row = nullptr;
    for (int step = 0; step < 12 && !row; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        row = rowOf(m_window->activeFocusItem());
    }
    QVERIFY(row);
    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QTRY_VERIFY(deleteItem());
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_vm->answerActions()->history().entries().size(), 1);
    QTRY_VERIFY(rowOf(m_window->activeFocusItem()));
    QCOMPARE(rowOf(m_window->activeFocusItem())->property("question").toString(),
             QStringLiteral("What's the capital of Australia?"));
}

void TestIslandRenders::historyThreadMenuFromItsChevron_data()
{
    QTest::addColumn<bool>("deleteThread");
    QTest::addRow("closed with Esc") << false;
    QTest::addRow("thread deleted") << true;
}

// The menu key on a thread card's chevron opens the card's menu like the row's own: the keyboard
// comes back to the chevron when the menu closes, or goes to the row that takes the card's place
// when the thread is deleted.
void TestIslandRenders::historyThreadMenuFromItsChevron()
{
    QFETCH(bool, deleteThread);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QUuid trip = QUuid::createUuid();
    m_storage->writeHistory({
        entry(QStringLiteral("What's the capital of Australia?"), QStringLiteral("Canberra."),
              QUuid::createUuid(), now.addSecs(-7200)),
        entry(QStringLiteral("Plan a weekend in Lisbon"), QStringLiteral("Start in Alfama."), trip,
              now.addSecs(-3600)),
        entry(QStringLiteral("And how do we get to Sintra?"), QStringLiteral("By train."), trip,
              now.addSecs(-3500)),
    });
    startIsland();
    m_vm->open();
    m_vm->showHistory();
    settle();
    const auto isChevron = [](QQuickItem *item) {
        return item && item->property("icon").toString() == QLatin1String("chevron.right");
    };
    for (int step = 0; step < 12 && !isChevron(m_window->activeFocusItem()); ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QQuickItem *chevron = m_window->activeFocusItem();
    QVERIFY(isChevron(chevron));

    const auto menuItem = [this](const QString &text) {
        return findItem(QStringLiteral("QQuickText"), [text](QQuickItem *item) {
            return item->property("text").toString() == text;
        });
    };
    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QTRY_VERIFY(menuItem(QStringLiteral("Delete thread")));
    if (!deleteThread) {
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menuItem(QStringLiteral("Delete thread")));
        QCOMPARE(m_vm->state(), IslandState::History);
        QTRY_COMPARE(m_window->activeFocusItem(), chevron);
        return;
    }
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_vm->answerActions()->history().entries().size(), 1);
    QQuickItem *focused = nullptr;
    QTRY_VERIFY((focused = m_window->activeFocusItem()) && focused->isVisible()
                && focused->activeFocusOnTab());
    QQuickItem *row = focused;
    while (row && !QString::fromLatin1(row->metaObject()->className()).startsWith(u"HistoryRow"))
        row = row->parentItem();
    QVERIFY(row);
    QCOMPARE(row->property("question").toString(),
             QStringLiteral("What's the capital of Australia?"));
}

void TestIslandRenders::askAndReopenThroughTheViews()
{
    startIsland();
    m_vm->open();
    settle();

    // typed into the field, sent with Return
    for (const QChar c : QStringLiteral("Why is the sky blue?"))
        QTest::keyClick(m_window.get(), c.toLatin1());
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("Why is the sky blue?"));
    m_server->enqueue(FakeTurn()
                          .textPieces({QStringLiteral("Sunlight scatters off air "),
                                       QStringLiteral("molecules; **blue** light scatters "),
                                       QStringLiteral("the most.")})
                          .finish());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_vm->askPipeline()->isStreaming() && !m_vm->askPipeline()->answer().isEmpty(), 10000);
    QVERIFY(m_server->request(0).lastUserText().startsWith(QLatin1String("Why is the sky blue?")));
    QCOMPARE(m_vm->state(), IslandState::Answering);
    settle();
    auto *text = qobject_cast<AnswerMarkdownText *>(findItem(QStringLiteral("AnswerMarkdownText")));
    QVERIFY(text);
    QCOMPARE(text->plainText(),
             QStringLiteral("Sunlight scatters off air molecules; blue light scatters the most."));
    QVERIFY(save(QStringLiteral("answer-finished.png")));
    // the follow-up field, disabled while the answer streamed, has the keyboard again
    QTest::keyClick(m_window.get(), 'W');
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("W"));
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QCOMPARE(m_vm->askDraft()->text(), QString());

    // The answer links no page: the thumbnail shows the photo symbol, takes no click, and says so
    // when the pointer rests on it.
    QCOMPARE(m_vm->answerLinkPreview()->linkPreviewKind(),
             AnswerLinkPreview::LinkPreviewKind::Fallback);
    QQuickItem *thumb = findItem(QStringLiteral("AnswerLinkThumb"));
    QVERIFY(thumb);
    QVERIFY(!thumb->property("tooltipShown").toBool());
    QTest::mouseMove(m_window.get(), thumb->mapToScene(QPointF(36, 36)).toPoint());
    QTRY_VERIFY(thumb->property("tooltipShown").toBool());
    QCOMPARE(thumb->property("tooltip").toString(), QStringLiteral("No preview image"));
    QTest::qWait(800); // the tooltip's delay
    QVERIFY(save(QStringLiteral("answer-thumbnail-tooltip.png")));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      thumb->mapToScene(QPointF(36, 36)).toPoint());
    QCOMPARE(m_vm->state(), IslandState::Answering); // nothing opened, nothing collapsed
    QTest::mouseMove(m_window.get(), QPoint(5, 590));

    // back to the ask home, then the history's shortcut in the wing bar
    QQuickItem *back = findItem(QStringLiteral("WingBackButton"));
    QVERIFY(back);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      back->mapToScene(QPointF(10, 16)).toPoint());
    QCOMPARE(m_vm->state(), IslandState::Listening);
    settle();
    // the ask home (made while the answer was read) has the keyboard
    QQuickItem *home = slotView(IslandState::Listening);
    QVERIFY(home);
    QTRY_VERIFY(m_window->activeFocusItem() && home->isAncestorOf(m_window->activeFocusItem()));
    QQuickItem *historyButton = findItem(QStringLiteral("IslandIconButton"), [](QQuickItem *item) {
        return item->property("icon").toString() == QLatin1String("clock");
    });
    QVERIFY(historyButton);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      historyButton->mapToScene(QPointF(16, 16)).toPoint());
    QCOMPARE(m_vm->state(), IslandState::History);
    settle();

    // the stored answer reopens from its row, and the back button leads to the history
    QQuickItem *row = findItem(QStringLiteral("HistoryRow"));
    QVERIFY(row);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      row->mapToScene(QPointF(60, 20)).toPoint());
    QCOMPARE(m_vm->state(), IslandState::Answering);
    QVERIFY(m_vm->askPipeline()->answerCameFromHistory());
    QCOMPARE(m_vm->askPipeline()->question(), QStringLiteral("Why is the sky blue?"));
    settle();
    back = findItem(QStringLiteral("WingBackButton"));
    QVERIFY(back);
    QCOMPARE(back->property("title").toString(), QStringLiteral("History"));

    // Esc steps back from wherever the focus is, the field included
    QTRY_VERIFY(m_window->activeFocusItem()
                && m_window->activeFocusItem()->inherits("QQuickTextEdit"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_vm->state(), IslandState::Idle);
}

namespace {
// QQuickLoader's status
constexpr int LoaderReady = 1;
constexpr int LoaderLoading = 2;
} // namespace

namespace {

// The pixels of two renders of the same size that differ by more than the glyphs' and shadows'
// own noise from one drawing to the next (-1: the sizes differ).
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    constexpr int noise = 48;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > noise || std::abs(qGreen(p) - qGreen(q)) > noise
                || std::abs(qBlue(p) - qBlue(q)) > noise)
                ++count;
        }
    }
    return count;
}

} // namespace

void TestIslandRenders::answerScreenMadeWhileThinking()
{
    startIsland();
    m_vm->open();
    settle();
    const std::pair<QStringList, QString> answers[] = {
        {{QStringLiteral("Uppsala lies about "), QStringLiteral("**70 km** north "),
          QStringLiteral("of Stockholm.")},
         QStringLiteral("Uppsala lies about 70 km north of Stockholm.")},
        {{QStringLiteral("The train takes "), QStringLiteral("about *40 minutes*.")},
         QStringLiteral("The train takes about 40 minutes.")},
    };
    // the ask home the question is typed in shows that the island thinks: not made again
    QQuickItem *home = slotView(IslandState::Listening);
    QVERIFY(home);
    const auto *homeScreen = home->property("item").value<QQuickItem *>();
    QVERIFY(homeScreen);
    QImage firstThinking;
    for (const auto &[pieces, shown] : answers) {
        const bool followUp = !firstThinking.isNull();
        if (followUp) {
            // While the answer is read, the ask home is made ahead for the next question, hidden
            // and keeping to itself: the follow-up field keeps the keyboard and the island's
            // field height. The follow-up shows it as the thinking screen.
            home = slotView(IslandState::Thinking);
            QVERIFY(home);
            QTRY_COMPARE(home->property("status").toInt(), LoaderReady);
            homeScreen = home->property("item").value<QQuickItem *>();
            QCOMPARE(home->opacity(), 0.0);
            QQuickItem *answerView = slotView(IslandState::Answering);
            QVERIFY(answerView);
            QTRY_VERIFY(m_window->activeFocusItem()
                        && answerView->isAncestorOf(m_window->activeFocusItem()));
            QTest::qWait(300); // the focus attempts a field makes later
            QVERIFY(answerView->isAncestorOf(m_window->activeFocusItem()));
            for (int line = 0; line < 3; ++line) {
                for (const QChar c : QStringLiteral("And the train?"))
                    QTest::keyClick(m_window.get(), c.toLatin1());
                QTest::keyClick(m_window.get(), Qt::Key_Return, Qt::ShiftModifier);
            }
            QCOMPARE(m_vm->askDraft()->text().count(QLatin1Char('\n')), 3);
            const double grown = m_vm->askFieldHeight();
            QVERIFY(grown > 60);
            settle();
            QCOMPARE(m_vm->askFieldHeight(), grown);
            m_vm->askDraft()->setText(QString());
        }
        // the model thinks for a while before its first words: long enough for the thinking
        // screen to be made and pictured on a busy machine
        m_server->enqueue(
            FakeTurn().raw(": the model thinks\n\n", 2500).textPieces(pieces, 1500).finish());
        m_vm->askPipeline()->ask(QStringLiteral("How far is Uppsala from Stockholm?"));
        QCOMPARE(m_vm->state(), IslandState::Thinking);
        if (home) {
            QCOMPARE(slotView(IslandState::Thinking), home);
            QCOMPARE(home->property("item").value<QQuickItem *>(), homeScreen);
        }
        QQuickItem *view = slotView(IslandState::Answering);
        QVERIFY(view);
        // made in steps between frames, not in the step that asked; not drawn meanwhile
        QCOMPARE(view->property("status").toInt(), LoaderLoading);
        QCOMPARE(view->opacity(), 0.0);
        QTRY_COMPARE(view->property("status").toInt(), LoaderReady);
        QCOMPARE(m_vm->state(), IslandState::Thinking);
        const auto *made = view->property("item").value<QQuickItem *>();
        QVERIFY(made);
        // the follow-up's thinking screen is the first question's (below the band over the
        // notch, where the spinner turns)
        settle();
        QVERIFY(save(followUp ? QStringLiteral("thinking-follow-up.png")
                              : QStringLiteral("thinking.png")));
        const int band = int(std::max(m_vm->notchHeight(), 24.0)) + 8;
        const auto belowBand = [&] {
            const QImage image = islandImage();
            return image.copy(0, band, image.width(), image.height() - band);
        };
        // (on a busy machine the island may still be settling on its size: the same picture
        // twice in a row, while it still thinks)
        QImage thinking = belowBand();
        for (int tries = 0; tries < 5; ++tries) {
            QTest::qWait(60);
            const QImage again = belowBand();
            if (again == thinking)
                break;
            thinking = again;
        }
        QCOMPARE(m_vm->state(), IslandState::Thinking);
        if (followUp)
            QCOMPARE(differingPixels(thinking, firstThinking), 0);
        else
            firstThinking = thinking;
        home = nullptr;

        // the first words show in the screen made ahead, then the rest as before
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->state(), IslandState::Answering, 10000);
        QCOMPARE(slotView(IslandState::Answering), view);
        QCOMPARE(view->property("item").value<QQuickItem *>(), made);
        QCOMPARE(view->opacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);
        settle();
        QCOMPARE(shownAnswerText(), shown);
    }
    QVERIFY(save(QStringLiteral("answer-made-while-thinking.png")));
}

void TestIslandRenders::answerScreenFinishedWhenTheTextComesFirst()
{
    startIsland();
    m_vm->open();
    settle();
    m_server->enqueue(
        FakeTurn()
            .textPieces({QStringLiteral("Sunlight scatters "), QStringLiteral("off air.")}, 300)
            .finish());
    m_vm->askPipeline()->ask(QStringLiteral("Why is the sky blue?"));
    QQuickItem *view = slotView(IslandState::Answering);
    QVERIFY(view);
    QCOMPARE(view->property("status").toInt(), LoaderLoading);
    // the island stops thinking before the screen is whole: it is finished there and then
    IslandTest::goTo(*m_vm, IslandState::Answering);
    QCOMPARE(slotView(IslandState::Answering), view);
    QCOMPARE(view->property("status").toInt(), LoaderReady);
    QVERIFY(view->property("item").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming(), 10000);
    QTRY_COMPARE(shownAnswerText(), QStringLiteral("Sunlight scatters off air.")); // its next frame

    // an answer that comes at once, without a pause to think
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Blue light scatters the most.")));
    m_vm->askPipeline()->ask(QStringLiteral("Which colour scatters most?"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_vm->state() == IslandState::Answering && !m_vm->askPipeline()->isStreaming(), 10000);
    QTRY_COMPARE(shownAnswerText(), QStringLiteral("Blue light scatters the most."));
    settle();
    QVERIFY(save(QStringLiteral("answer-at-once.png")));
}

void TestIslandRenders::questionCancelledWhileTheAnswerIsMade()
{
    startIsland();
    m_vm->open();
    settle();
    // cancelled in the step that asked, the question never reaches the model
    m_vm->askPipeline()->ask(QStringLiteral("What is the tallest building in Stockholm?"));
    QPointer<QQuickItem> view = slotView(IslandState::Answering);
    QVERIFY(view);
    QCOMPARE(view->property("status").toInt(), LoaderLoading);
    m_vm->askPipeline()->cancel();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    QTRY_VERIFY(!view);
    QVERIFY(!slotView(IslandState::Answering));
    settle();
    QVERIFY(!findItem(QStringLiteral("AnswerScreen")));

    // the next question is answered as ever
    m_server->enqueue(
        FakeTurn()
            .textPieces({QStringLiteral("Victoria Tower, "), QStringLiteral("117 metres.")}, 200)
            .finish());
    m_vm->askPipeline()->ask(QStringLiteral("And the tallest tower?"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_vm->state() == IslandState::Answering && !m_vm->askPipeline()->isStreaming(), 10000);
    QTRY_COMPARE(shownAnswerText(), QStringLiteral("Victoria Tower, 117 metres."));
}

void TestIslandRenders::cardOnTheAnswerAndFromHistory()
{
    // the model attaches a unit card (computed here, no service); the answer screen shows it
    WidgetAskTools tools(DefaultWidgetProviders::make(WidgetEndpoints::shared()));
    startIsland();
    m_vm->askPipeline()->setWidgetTools(&tools);
    m_vm->open();
    settle();
    m_server->enqueue(FakeTurn()
                          .toolUse(QStringLiteral("toolu_1"),
                                   QStringLiteral("attach_structured_widget"),
                                   {QStringLiteral(R"({"kind":"unit","query":"5 mi to km"})")})
                          .finish(QStringLiteral("tool_use")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Five miles are about **8 km**.")));
    m_vm->askPipeline()->ask(QStringLiteral("convert 5 miles to km"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming()
                                 && m_vm->askPipeline()->widgetCard().has_value(),
                             10000);
    settle();
    QQuickItem *card = findItem(QStringLiteral("UnitWidgetCard"));
    QVERIFY(card);
    QVERIFY(card->height() > 60);
    QVERIFY(save(QStringLiteral("answer-with-card.png")));

    // an edit on the card becomes the island's card
    QObject *controller = nullptr;
    for (QObject *o : card->findChildren<QObject *>()) {
        if (QByteArrayView(o->metaObject()->className()) == "UnitCardController")
            controller = o;
    }
    QVERIFY(controller);
    QVERIFY(QMetaObject::invokeMethod(controller, "swap"));
    const auto swapped
        = WidgetCardModel::fromJson(m_vm->askPipeline()->widgetCard().value_or(QJsonObject()));
    QVERIFY(swapped && swapped->as<UnitPayload>());
    QCOMPARE(swapped->as<UnitPayload>()->fromUnit, QStringLiteral("km"));

    // the stored entry reopens with its card
    const QList<HistoryEntry> entries = m_vm->answerActions()->history().entries();
    const auto stored = std::find_if(entries.begin(), entries.end(), [](const HistoryEntry &e) {
        return e.question == QLatin1String("convert 5 miles to km");
    });
    QVERIFY(stored != entries.end() && stored->widget.has_value());
    m_vm->showHistory();
    settle();
    m_vm->answerActions()->openHistoryEntry(stored->id.toString(QUuid::WithoutBraces));
    settle();
    QVERIFY(findItem(QStringLiteral("UnitWidgetCard")));
    QVERIFY(save(QStringLiteral("history-entry-with-card.png")));
    m_vm->askPipeline()->setWidgetTools(nullptr);
}

void TestIslandRenders::longAnswerKeepsTheFollowUpField_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("8 KB") << 8 * 1024;
    QTest::newRow("300 KB") << 300 * 1024;
}

// However long the answer, the follow-up field lies inside the island below it, and the answer's
// last line can be scrolled into view above the field.
void TestIslandRenders::longAnswerKeepsTheFollowUpField()
{
    QFETCH(int, length);
    const QString paragraph = QStringLiteral(
        "The **ferry** to Vaxholm leaves Strömkajen every hour in summer; the trip takes about "
        "an hour and passes the inner archipelago, with *cafés* on the pier at both ends.\n\n");
    QString answer;
    while (answer.size() < length)
        answer += paragraph;
    answer += QStringLiteral("The last line.");
    QStringList pieces;
    for (qsizetype at = 0; at < answer.size(); at += 4096)
        pieces.append(answer.mid(at, 4096));

    startIsland();
    m_vm->open();
    m_server->enqueue(FakeTurn().textPieces(pieces).finish());
    // a question long enough to take the header's two lines
    m_vm->askPipeline()->ask(
        QStringLiteral("How do I get from the centre of Stockholm to Vaxholm by boat, how "
                       "long does the trip take, and is there anything to eat on the way?"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_vm->askPipeline()->isStreaming() && m_vm->askPipeline()->answer() == answer, 60000);
    settle();
    QVERIFY(save(QStringLiteral("answer-long-%1k.png").arg(length / 1024)));

    // the island hangs in a window half the screen high (the test's window is taller)
    const double islandHeight = m_vm->layoutSize().height();
    QVERIFY(islandHeight <= IslandSizing::windowHeight(m_vm->geometry()));
    QQuickItem *field = findItem(QStringLiteral("AskInputRow"));
    QVERIFY(field);
    auto sceneRect = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    // (the island may still be settling on a busy machine)
    QTRY_VERIFY2(sceneRect(field).bottom() <= islandHeight - 8,
                 qPrintable(QStringLiteral("field ends at %1, island at %2")
                                .arg(sceneRect(field).bottom())
                                .arg(islandHeight)));
    QVERIFY(field->height() >= 36);

    // scrolled to the end, the answer's last line shows above the field
    auto *text = qobject_cast<AnswerMarkdownText *>(findItem(QStringLiteral("AnswerMarkdownText")));
    QVERIFY(text);
    QVERIFY(IslandSizing::answerNeedsScroll(m_vm->sizingInput()));
    QQuickItem *scroller = findItem(QStringLiteral("ThinScrollChrome"));
    QVERIFY(scroller);
    QMetaObject::invokeMethod(scroller, "scrollToBottom");
    settle();
    QTRY_VERIFY(sceneRect(scroller).bottom() <= sceneRect(field).top());
    auto textEndShows = [&] {
        // (at a new width the answer's blocks out of view are laid out over a few frames)
        QMetaObject::invokeMethod(scroller, "scrollToBottom");
        const QRectF viewport = sceneRect(scroller);
        const double end = sceneRect(text).bottom();
        return end <= viewport.bottom() + 0.5 && end > viewport.top();
    };
    QTRY_VERIFY2(textEndShows(),
                 qPrintable(QStringLiteral("text ends at %1, viewport %2..%3")
                                .arg(sceneRect(text).bottom())
                                .arg(sceneRect(scroller).top())
                                .arg(sceneRect(scroller).bottom())));
    QVERIFY(save(QStringLiteral("answer-long-%1k-end.png").arg(length / 1024)));

    // the field takes a follow-up
    QTRY_VERIFY(m_window->activeFocusItem()
                && m_window->activeFocusItem()->inherits("QQuickTextEdit"));
    QTest::keyClick(m_window.get(), 'a');
    QCOMPARE(m_vm->askDraft()->text(), QStringLiteral("a"));

    // the copy button beside the text lies whole inside the scrolling body, which cuts off what
    // runs past its edges
    QQuickItem *copy = findItem(QStringLiteral("IslandIconButton"), [](QQuickItem *button) {
        return button->property("tooltip").toString() == QLatin1String("Copy answer");
    });
    QVERIFY(copy);
    // the keyboard going to it from the end of the answer brings it into view
    QMetaObject::invokeMethod(scroller, "scrollToBottom");
    settle();
    for (int step = 0; step < 6 && m_window->activeFocusItem() != copy; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_window->activeFocusItem(), copy);
    settle(); // and stays there
    QTRY_VERIFY2(sceneRect(scroller).contains(sceneRect(copy)),
                 qPrintable(QStringLiteral("copy button at %1,%2 %3×%4, body at %5,%6 %7×%8")
                                .arg(sceneRect(copy).x())
                                .arg(sceneRect(copy).y())
                                .arg(sceneRect(copy).width())
                                .arg(sceneRect(copy).height())
                                .arg(sceneRect(scroller).x())
                                .arg(sceneRect(scroller).y())
                                .arg(sceneRect(scroller).width())
                                .arg(sceneRect(scroller).height())));

    // The answer is held once: the view reads its text from the ask's own answer, and shows all
    // of it, selected and copied as one text.
    auto wholeText = [](const QString &markdown) {
        QTextDocument whole;
        AnswerMarkdownMetrics::fill(whole, markdown, {});
        return whole.toPlainText();
    };
    QCOMPARE(text->text().constData(), m_vm->askPipeline()->answer().constData());
    QCOMPARE(text->plainText(), wholeText(answer));
    // and without the room it had to grow in while it streamed
    QVERIFY2(m_vm->askPipeline()->answer().capacity() <= answer.size() + 64,
             qPrintable(QString::number(m_vm->askPipeline()->answer().capacity())));
    // An answer that replaces it and begins otherwise (one reopened from the history) is read
    // from its own start, not on from where the one before ended.
    const QString reopened = QStringLiteral("A first line.\n\n") + answer;
    IslandTest::setAnswer(*m_vm, reopened);
    QTRY_VERIFY(text->isLaidOut());
    QCOMPARE(text->plainText(), wholeText(reopened));
    text->selectAll();
    QCOMPARE(text->selectedText(),
             wholeText(reopened).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// A streamed answer taller than the island shows its end as it grows, unless the user scrolled
// away with the pointer on it; once the pointer left, the next piece brings the end back.
void TestIslandRenders::streamedAnswerFollowsItsEnd()
{
    QString answer;
    for (int k = 1; answer.size() < 4000; ++k)
        answer += QStringLiteral("Paragraph %1 of a long answer, long enough to wrap in the "
                                 "island's column at least once.\n\n")
                      .arg(k);
    startIsland();
    m_vm->open();
    IslandTest::setAnswer(*m_vm, answer, true);
    IslandTest::goTo(*m_vm, IslandState::Answering);
    QTRY_VERIFY(IslandSizing::answerNeedsScroll(m_vm->sizingInput()));
    QQuickItem *screen = nullptr;
    QQuickItem *scroller = nullptr;
    QTRY_VERIFY((screen = findItem(QStringLiteral("AnswerScreen")))
                && (scroller = findItem(QStringLiteral("ThinScrollChrome"))));
    auto *model = qvariant_cast<AnswerScreenModel *>(screen->property("answerModel"));
    QVERIFY(model);
    auto contentY = [scroller] { return scroller->property("contentY").toDouble(); };
    auto atEnd = [&] {
        const double end = scroller->property("contentHeight").toDouble() - scroller->height();
        return end > 0 && contentY() >= end - 0.5;
    };
    auto stream = [&](const QString &more) {
        answer += more;
        IslandTest::setAnswer(*m_vm, answer, true);
    };

    stream(QStringLiteral("A new paragraph at the end.\n\n"));
    QTRY_VERIFY(atEnd());
    stream(QStringLiteral("A few words"));
    QTRY_VERIFY(atEnd());
    stream(QStringLiteral(" more.\n\nAnd another paragraph below it.\n\n"));
    QTRY_VERIFY(atEnd());
    settle(); // laid out and followed to the end
    QVERIFY(atEnd());

    // scrolled away with the pointer on the answer: left where the user put it
    model->setHoveringAnswer(true);
    scroller->setProperty("contentY", 40.0);
    stream(QStringLiteral("Text that comes in meanwhile.\n\n"));
    settle();
    QCOMPARE(contentY(), 40.0);

    // the pointer gone, the next piece, even one that adds no line, shows the end again
    model->setHoveringAnswer(false);
    settle();
    QCOMPARE(contentY(), 40.0);
    stream(QStringLiteral("And"));
    QTRY_VERIFY(atEnd());
    stream(QStringLiteral(" the last paragraph.\n\n"));
    QTRY_VERIFY(atEnd());
    settle();

    // text that came in while the pointer rested on the answer, unscrolled, shows too
    model->setHoveringAnswer(true);
    stream(QStringLiteral("A paragraph written under the pointer.\n\n"));
    settle();
    QVERIFY(!atEnd());
    model->setHoveringAnswer(false);
    stream(QStringLiteral("Then"));
    QTRY_VERIFY(atEnd());
}

void TestIslandRenders::questionBackAfterAFailure_data()
{
    QTest::addColumn<FakeTurn>("turn");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<bool>("followUp"); // asked on the answer screen of an earlier question
    QTest::addColumn<IslandState>("screen");

    const FakeTurn none;
    QTest::newRow("overloaded") << FakeTurn::apiError(529, QStringLiteral("overloaded_error"),
                                                      QStringLiteral("Overloaded"))
                                << true << false << false << IslandState::Answering;
    QTest::newRow("no key") << none << false << false << false << IslandState::Answering;
    QTest::newRow("connection closed")
        << FakeTurn().cutOff() << true << false << false << IslandState::Answering;
    QTest::newRow("cut off after part of an answer")
        << FakeTurn()
               .text(QStringLiteral("Anna's number is"))
               .errorEvent(QStringLiteral("Overloaded"))
        << true << false << false << IslandState::Answering;
    // back on the ask home, whose field was given the question while the answer screen had it
    QTest::newRow("agent capture asked as a follow-up")
        << none << true << true << true << IslandState::Listening;
}

// After a failed question the question is back in the field the island shows, the caret after
// it, and Return sends it again.
void TestIslandRenders::questionBackAfterAFailure()
{
    QFETCH(FakeTurn, turn);
    QFETCH(bool, withKey);
    QFETCH(bool, agent);
    QFETCH(bool, followUp);
    QFETCH(IslandState, screen);
    m_storage->defaults().setValue(QStringLiteral("brimlet.personalAgent.enabled"), agent);
    ScriptedAgent capture;
    startIsland();
    m_vm->askPipeline()->setAgentHandoff(&capture);
    const auto forgetAgent = qScopeGuard([this] { m_vm->askPipeline()->setAgentHandoff(nullptr); });
    m_vm->open();
    settle();
    const auto type = [this](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(m_window.get(), c.toLatin1());
        QCOMPARE(m_vm->askDraft()->text(), text);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
    };
    if (followUp) {
        m_server->enqueue(FakeTurn::reply(QStringLiteral("Anna is in Oslo this week.")));
        type(QStringLiteral("Where is Anna"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_vm->askPipeline()->isStreaming() && !m_vm->askPipeline()->answer().isEmpty(), 10000);
        settle();
    }

    capture.outcome
        = {AgentHandoffOutcome::Kind::Message, QStringLiteral("Could not save: the disk is full.")};
    if (!withKey)
        m_keys.key.reset();
    if (withKey && !agent)
        m_server->enqueue(turn);
    const QString question = QStringLiteral("Remind me to call Anna");
    type(question);
    QTRY_VERIFY_WITH_TIMEOUT(m_vm->askPipeline()->hasError() && !m_vm->askPipeline()->isStreaming(),
                             10000);
    settle();
    QCOMPARE(m_vm->state(), screen);

    QQuickItem *editor = m_window->activeFocusItem();
    QVERIFY(editor && editor->inherits("QQuickTextEdit"));
    QCOMPARE(editor->property("text").toString(), question);
    QCOMPARE(editor->property("cursorPosition").toInt(), question.size());
    QVERIFY(save(QStringLiteral("question-back-after-%1.png")
                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));

    m_keys.key = FakeMessagesServer::DefaultApiKey;
    capture.outcome = AgentHandoffOutcome::notHandled();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Done, try the number on the card.")));
    const int requests = m_server->requestCount();
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_vm->askPipeline()->answer(),
                              QStringLiteral("Done, try the number on the card."), 10000);
    QCOMPARE(m_server->requestCount(), requests + 1);
    QVERIFY(m_server->lastRequest().lastUserText().startsWith(question));
}

void TestIslandRenders::cardKeepsTheFollowUpFieldWhole_data()
{
    QTest::addColumn<QString>("kind");
    for (const char16_t *word : WidgetKindWords) {
        const QString kind = QString::fromUtf16(word);
        QTest::newRow(qPrintable(kind)) << kind;
    }
}

// Whatever the card, once it has arrived (after the answer screen, as in every ask) the island
// is as tall as the screen laid out: the follow-up field whole inside it, no empty band under
// it.
void TestIslandRenders::cardKeepsTheFollowUpFieldWhole()
{
    QFETCH(QString, kind);
    FixtureCardTools tools(fixtureCard(kind));
    startIsland();
    m_vm->askPipeline()->setWidgetTools(&tools);
    m_vm->open();
    settle();
    m_server->enqueue(FakeTurn()
                          .text(QStringLiteral("Let me look that up."))
                          .toolUse(QStringLiteral("toolu_1"),
                                   QStringLiteral("attach_structured_widget"),
                                   {QStringLiteral(R"({"kind":"%1","query":"x"})").arg(kind)})
                          .finish(QStringLiteral("tool_use")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Here it is.")));
    m_vm->askPipeline()->ask(QStringLiteral("show me the %1 card").arg(kind));
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming()
                                 && m_vm->askPipeline()->widgetCard().has_value(),
                             10000);
    settle();

    QQuickItem *field = findItem(QStringLiteral("AskInputRow"));
    QVERIFY(field);
    auto sceneRect = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const auto *rootModel = m_window->findChild<NotchRootModel *>();
    QVERIFY(rootModel);
    const auto fits = [&] {
        const double island = m_vm->layoutSize().height();
        const double below = island - sceneRect(field).bottom();
        // (the island's height is the screen's rounded up, plus two points)
        return sceneRect(field).top() > 0 && below >= rootModel->bottomPadding() - 1
            && below <= rootModel->bottomPadding() + 4;
    };
    // checked below, with the sizes in the message
    (void)QTest::qWaitFor(fits, 5000);
    QVERIFY(save(QStringLiteral("answer-card-%1.png").arg(kind)));
    QVERIFY2(fits(),
             qPrintable(QStringLiteral("%1 card: the field spans %2…%3, the island "
                                       "ends at %4 (%5 below the field expected)")
                            .arg(kind)
                            .arg(sceneRect(field).top())
                            .arg(sceneRect(field).bottom())
                            .arg(m_vm->layoutSize().height())
                            .arg(rootModel->bottomPadding() + 2)));
    QVERIFY(field->height() >= 36);
    m_vm->askPipeline()->setWidgetTools(nullptr);
}

// The screens that say there is nothing: the tasks screen with the notifications banner above
// its empty state shows the state whole, and the history cleared while shown shrinks to its
// empty size.
void TestIslandRenders::emptyScreensFitTheirContent()
{
    m_agent->access.status = NotificationAccessStatus::Denied;
    startIsland();
    m_vm->open();
    settle();
    m_vm->showTasks();
    settle();
    const auto text = [this](const QString &shown) {
        return findItem(QStringLiteral("QQuickText"), [&](QQuickItem *item) {
            return item->property("text").toString() == shown;
        });
    };
    const auto bottomInIsland = [this](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).bottom();
    };
    QTRY_VERIFY(m_agent->tasks.listTasks().isEmpty() && text(u"Enable"_qs));
    QQuickItem *detail = text(u"Add one above — saved on this computer only."_qs);
    QVERIFY(detail && text(u"No open tasks"_qs));
    QTRY_VERIFY2(bottomInIsland(detail) <= m_vm->layoutSize().height() - 8,
                 qPrintable(QStringLiteral("the empty state ends at %1, the island at %2")
                                .arg(bottomInIsland(detail))
                                .arg(m_vm->layoutSize().height())));
    QVERIFY(save(QStringLiteral("tasks-empty-banner.png")));

    m_vm->answerActions()->appendToHistory(
        HistoryEntry::make(QStringLiteral("q"), QStringLiteral("a"), {}, std::nullopt, QUuid()));
    m_vm->showHistory();
    settle();
    const double full = m_vm->layoutSize().height();
    QVERIFY(m_vm->answerActions()->clearHistory());
    settle();
    QVERIFY(text(u"Nothing here yet"_qs));
    QTRY_VERIFY2(m_vm->layoutSize().height() < full / 2,
                 qPrintable(QStringLiteral("the cleared history is %1 high, %2 with its entry")
                                .arg(m_vm->layoutSize().height())
                                .arg(full)));
    QVERIFY(bottomInIsland(text(u"Nothing here yet"_qs)) <= m_vm->layoutSize().height());
    QVERIFY(save(QStringLiteral("history-cleared.png")));
}

// A drop-down menu and a tooltip inside the island: within its outline, the menu as tall as the
// island leaves room for and opened on the code in force, the tooltip beside its button and
// never taking the button's click.
void TestIslandRenders::popupsStayInsideTheIsland()
{
    FixtureCardTools tools(fixtureCard(QStringLiteral("fx")));
    startIsland();
    m_vm->askPipeline()->setWidgetTools(&tools);
    m_vm->open();
    settle();
    m_server->enqueue(FakeTurn()
                          .toolUse(QStringLiteral("toolu_1"),
                                   QStringLiteral("attach_structured_widget"),
                                   {QStringLiteral(R"({"kind":"fx","query":"20 usd to sek"})")})
                          .finish(QStringLiteral("tool_use")));
    m_server->enqueue(FakeTurn::reply(QStringLiteral("About 183 kronor.")));
    m_vm->askPipeline()->ask(QStringLiteral("20 usd to sek"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_vm->askPipeline()->isStreaming()
                                 && m_vm->askPipeline()->widgetCard().has_value(),
                             10000);
    settle();
    const auto sceneRect = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF island((640 - m_vm->layoutSize().width()) / 2, 0, m_vm->layoutSize().width(),
                        m_vm->layoutSize().height());

    // the quote currency's menu
    QQuickItem *menuButton = findItem(QStringLiteral("FxCurrencyMenu"), [](QQuickItem *item) {
        return item->property("code").toString() == u"SEK";
    });
    QVERIFY(menuButton);
    const QStringList codes = menuButton->property("codes").toStringList();
    QVERIFY(codes.size() > 12);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, sceneRect(menuButton).center().toPoint());
    QObject *menu = menuButton->findChild<QObject *>(QStringLiteral("currencyMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("opened").toBool());
    settle();
    auto *list = menu->property("contentItem").value<QQuickItem *>();
    QVERIFY(list);
    const QRectF listRect = sceneRect(list);
    QVERIFY2(island.contains(listRect),
             qPrintable(QStringLiteral("the list spans %1…%2, the island ends at %3")
                            .arg(listRect.top())
                            .arg(listRect.bottom())
                            .arg(island.bottom())));
    QVERIFY2(listRect.height() > 6 * 24 + 12, qPrintable(QString::number(listRect.height())));
    QQuickItem *selected = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, selected),
                              Q_ARG(int, int(codes.indexOf(QStringLiteral("SEK")))));
    QVERIFY(selected);
    QVERIFY(listRect.contains(sceneRect(selected)));
    QVERIFY(save(QStringLiteral("fx-menu-in-island.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("opened").toBool());

    // the back button's tooltip, under the wing bar
    QQuickItem *back = findItem(QStringLiteral("WingBackButton"));
    QVERIFY(back);
    QTest::mouseMove(m_window.get(), sceneRect(back).center().toPoint());
    QQuickItem *tip = nullptr;
    QTRY_VERIFY((tip = findItem(QStringLiteral("IslandToolTip"))));
    const QRectF tipRect = sceneRect(tip);
    QVERIFY2(island.contains(tipRect) && !tipRect.intersects(sceneRect(back)),
             qPrintable(QStringLiteral("tooltip at (%1, %2), %3 × %4")
                            .arg(tipRect.x())
                            .arg(tipRect.y())
                            .arg(tipRect.width())
                            .arg(tipRect.height())));
    QVERIFY(save(QStringLiteral("wing-tooltip.png")));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, sceneRect(back).center().toPoint());
    QTRY_COMPARE(m_vm->state(), IslandState::Listening);
    m_vm->askPipeline()->setWidgetTools(nullptr);
}

void TestIslandRenders::appsScreenAndAnOpenApp()
{
    // the examples that come with the program, two pinned to the home
    startIsland();
    MiniAppHost *host = m_vm->miniAppHost();
    QCOMPARE(host->miniAppCount(), 8);
    host->toggleMiniAppHomePin(QStringLiteral("app.brimlet.examples.focus-timer"));
    host->toggleMiniAppHomePin(QStringLiteral("app.brimlet.examples.notepad"));
    m_vm->showApps();
    settle();
    QVERIFY(findItem(QStringLiteral("MiniAppsListView")));
    QCOMPARE(m_vm->layoutSize(), IslandSizing::size(IslandState::Apps, m_vm->sizingInput()));
    QVERIFY(save(QStringLiteral("apps.png")));

    // Break Reminder dragged by its handle above Mossgrove Radio, the first unpinned app
    const auto rowOf = [this](const char *id) {
        return findItem(QStringLiteral("MiniAppRow"), [id](QQuickItem *item) {
            return item->property("app").toMap().value(QStringLiteral("id")).toString()
                == QLatin1String(id);
        });
    };
    QQuickItem *dragged = rowOf("app.brimlet.examples.break-reminder");
    QQuickItem *target = rowOf("app.brimlet.examples.mossgrove-radio");
    QVERIFY(dragged && target);
    const QPoint grab = dragged->mapToScene(QPointF(12, 26)).toPoint();
    const int rise = int(dragged->mapToScene(QPointF()).y() - target->mapToScene(QPointF()).y());
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, grab);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(m_window.get(), grab - QPoint(0, rise * step / 10));
        QTest::qWait(16);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, grab - QPoint(0, rise));
    const QStringList reordered {QStringLiteral("app.brimlet.examples.focus-timer"),
                                 QStringLiteral("app.brimlet.examples.notepad"),
                                 QStringLiteral("app.brimlet.examples.break-reminder"),
                                 QStringLiteral("app.brimlet.examples.mossgrove-radio"),
                                 QStringLiteral("app.brimlet.examples.box-breath")};
    QTRY_COMPARE(MiniAppOrderStore::savedOrder().mid(0, 5), reordered);
    QStringList listed;
    for (const InstalledMiniApp &app : host->miniApps())
        listed.append(app.id());
    QCOMPARE(listed.mid(0, 5), reordered);
    // and so it stays at the next start
    {
        NotchViewModel restarted(IslandTest::macBook(), m_agent->services());
        QCOMPARE(restarted.miniAppHost()->miniApps().at(2).id(), reordered.at(2));
    }
    settle();
    QVERIFY(save(QStringLiteral("apps-reordered.png")));

    // the row's menu pins the app to the home
    QQuickItem *boxBreath = rowOf("app.brimlet.examples.box-breath");
    QQuickItem *more = nullptr;
    for (QQuickItem *item : boxBreath->childItems().first()->childItems()) {
        if (QString::fromLatin1(item->metaObject()->className())
                .startsWith(QLatin1String("MiniAppMoreMenu")))
            more = item;
    }
    QVERIFY(more);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      more->mapToScene(QPointF(14, 14)).toPoint());
    settle();
    QVERIFY(save(QStringLiteral("apps-menu.png")));
    // the menu's first item, "Pin to Home"
    QQuickItem *pin = findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString() == QLatin1String("Pin to Home");
    });
    QVERIFY(pin);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      pin->mapToScene(QPointF(pin->width() / 2, pin->height() / 2)).toPoint());
    QTRY_VERIFY(
        MiniAppPinStore::shared().isPinned(QStringLiteral("app.brimlet.examples.box-breath")));
    settle();

    // a row opens its app; without the web runtime the screen says why the page is missing
    QQuickItem *row = findItem(QStringLiteral("MiniAppRow"), [](QQuickItem *item) {
        return item->property("app").toMap().value(QStringLiteral("id"))
            == QLatin1String("app.brimlet.examples.focus-timer");
    });
    QVERIFY(row);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      row->mapToScene(QPointF(120, 26)).toPoint());
    QCOMPARE(m_vm->state(), IslandState::MiniApp);
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.brimlet.examples.focus-timer"));
    settle();
    QVERIFY(save(QStringLiteral("mini-app-without-runtime.png")));

    // Esc goes back to the list
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QVERIFY(!host->hasActiveApp());
}

void TestIslandRenders::screenSwitchHalfway()
{
    // Halfway through the switch from the home to the apps, each screen is laid out once: the
    // home as it was, the apps as they will stand, each in the middle of the island as it
    // resizes around them.
    m_motion.setReduceMotion(false);
    startIsland();
    m_vm->open();
    settle();
    const double homeWidth = slotView(IslandState::Listening)->width();
    m_vm->showApps();
    QQuickItem *leaving = slotView(IslandState::Listening);
    QQuickItem *coming = slotView(IslandState::Apps);
    QVERIFY(leaving && coming);
    const auto slotOf = [](QQuickItem *view) {
        return qvariant_cast<IslandScreenSlot *>(view->property("slot"));
    };
    for (QQuickItem *view : {leaving, coming}) {
        QVariantAnimation &move = slotOf(view)->animation();
        move.pause();
        move.setCurrentTime(move.duration() / 2);
    }
    const double appsWidth = m_vm->layoutSize().width() - 2 * NotchRootModel::sidePaddingValue;
    QCOMPARE(leaving->width(), homeWidth);
    QCOMPARE(coming->width(), appsWidth);
    // centred in the island while it resizes
    QQuickItem *island = coming->parentItem();
    QTRY_VERIFY(island->width() > homeWidth + 66 && island->width() < appsWidth + 66);
    for (QQuickItem *view : {leaving, coming})
        QCOMPARE(view->x() + view->width() / 2, island->width() / 2);
    settle(); // the island's resize, which goes on
    QCOMPARE(leaving->width(), homeWidth);
    QVERIFY(save(QStringLiteral("switch-halfway.png")));

    // in place, the apps keep their room, the island's at rest
    for (QQuickItem *view : {leaving, coming})
        slotOf(view)->animation().resume();
    settle();
    QTRY_VERIFY(!slotView(IslandState::Listening));
    QCOMPARE(coming->width(), appsWidth);
    QCOMPARE(coming->x(), NotchRootModel::sidePaddingValue);
}

void TestIslandRenders::appsScreenEmpty()
{
    MiniAppDefaultSeed::setSearchRootsForTesting(QStringList {});
    startIsland();
    MiniAppDefaultSeed::setSearchRootsForTesting(std::nullopt);
    m_vm->open();
    m_vm->showApps();
    settle();
    QVERIFY(findItem(QStringLiteral("MiniAppsListView")));
    QVERIFY(save(QStringLiteral("apps-empty.png")));
}

void TestIslandRenders::askHomeWithActivitiesAndPins()
{
    startIsland();
    MiniAppHost *host = m_vm->miniAppHost();
    host->toggleMiniAppHomePin(QStringLiteral("app.brimlet.examples.notepad"));
    host->toggleMiniAppHomePin(QStringLiteral("app.brimlet.examples.team-clocks"));
    host->ravloSetActivity(QStringLiteral("app.brimlet.examples.focus-timer"),
                           QStringLiteral("focus"), QStringLiteral("Focus"), std::nullopt,
                           double(QDateTime::currentMSecsSinceEpoch() + 24 * 60 * 1000 + 30'000),
                           QStringLiteral("timer"), std::nullopt, MiniAppActivity::Kind::Session,
                           false);
    host->ravloSetActivity(QStringLiteral("app.brimlet.examples.mossgrove-radio"),
                           QStringLiteral("radio"), QStringLiteral("Groove Salad"),
                           QStringLiteral("Ambient and downtempo beats"), std::nullopt,
                           QStringLiteral("radio"),
                           // the station's cover among the app's own files, as its page gives it
                           QStringLiteral("http://app.brimlet.examples.mossgrove-radio.localhost:"
                                          "4321/app.brimlet.examples.mossgrove-radio/art/"
                                          "groove-salad.png"),
                           MiniAppActivity::Kind::Media, true);
    m_vm->open();
    settle();
    QTRY_VERIFY(findItem(QStringLiteral("IslandImage")));
    settle();
    // the strips fit the size the island computes for them
    QQuickItem *strip = findItem(QStringLiteral("AskActivityStrip"));
    QVERIFY(strip);
    QCOMPARE(strip->height(), 52.0 * 2 + 6);
    QQuickItem *pinned = findItem(QStringLiteral("HomePinnedAppsStrip"));
    QVERIFY(pinned);
    const double bottom = pinned->mapToScene(QPointF(0, pinned->height())).y();
    QVERIFY2(bottom <= m_vm->layoutSize().height(), qPrintable(QString::number(bottom)));
    QVERIFY(save(QStringLiteral("ask-home-strips.png")));

    // a pinned row opens its app
    QQuickItem *row = findItem(QStringLiteral("IslandButton"), [](QQuickItem *item) {
        return item->property("tooltip").toString() == QLatin1String("Notepad");
    });
    QVERIFY(row);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      row->mapToScene(QPointF(60, 17)).toPoint());
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.brimlet.examples.notepad"));
}

// An ask home taller than the island can be scrolls below its field, and fades out at the
// island's edge until it is scrolled to its end.
void TestIslandRenders::tallAskHomeFadesAtTheIslandsEdge()
{
    const QList<AgentProject> projects = m_agent->tasks.listProjects();
    for (int k = 0; k < 5; ++k)
        m_agent->tasks.createTask(projects[1].id, QStringLiteral("Today's task %1").arg(k + 1),
                                  std::nullopt, QDateTime(QDate::currentDate(), QTime(23, 0)));
    startIsland();
    MiniAppHost *host = m_vm->miniAppHost();
    const auto apps = host->miniApps();
    for (int k = 0; k < 4; ++k)
        host->toggleMiniAppHomePin(apps.at(k).id());
    host->ravloSetActivity(
        apps.at(0).id(), QStringLiteral("focus"), QStringLiteral("Focus"), std::nullopt,
        double(QDateTime::currentMSecsSinceEpoch() + 24 * 60 * 1000), QStringLiteral("timer"),
        std::nullopt, MiniAppActivity::Kind::Session, false);
    m_vm->open();
    settle();
    QTRY_VERIFY(IslandSizing::askHomeIdealHeight(m_vm->sizingInput())
                > IslandSizing::panelMaxHeight(m_vm->sizingInput()));
    settle();
    QQuickItem *fade = findItem(QStringLiteral("ListMoreFade"));
    QVERIFY(fade);
    QQuickItem *scroller = fade->parentItem();
    QVERIFY(scroller
            && QString::fromLatin1(scroller->metaObject()->className())
                   .startsWith(u"ThinScrollChrome"));
    // at the island's lower edge, less its padding
    const double bottom = fade->mapToScene(QPointF(0, fade->height())).y();
    QVERIFY2(bottom <= m_vm->layoutSize().height(), qPrintable(QString::number(bottom)));
    QVERIFY(save(QStringLiteral("ask-home-tall.png")));

    QMetaObject::invokeMethod(scroller, "scrollToBottom");
    QTRY_VERIFY(!fade->isVisible());
    QVERIFY(save(QStringLiteral("ask-home-tall-end.png")));
}

// The personal agent's screens inside the island: today's tasks under the ask field, the tasks
// and calendar islands over the store, and the proposals waiting for confirmation.
void TestIslandRenders::agentScreens()
{
    TaskStore &store = m_agent->tasks;
    const QList<AgentProject> projects = store.listProjects();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime today = QDateTime(now.date(), QTime(23, 0));
    store.createTask(projects[0].id, QStringLiteral("Pay the electricity bill"), std::nullopt,
                     now.addDays(-1));
    store.createTask(projects[1].id, QStringLiteral("Send the quarterly report to Anna"),
                     std::nullopt, today);
    store.createTask(projects[2].id, QStringLiteral("Oat milk, lemons and coffee beans"));
    store.createTask(projects[1].id, QStringLiteral("Book the dentist"), std::nullopt,
                     now.addDays(3));
    startIsland();
    m_vm->open();
    settle();
    QCOMPARE(m_vm->agentIslands()->homeUpcoming()->count(), 3); // late, today and undated
    QVERIFY(findItem(QStringLiteral("HomeUpcomingStrip")));
    QVERIFY(save(QStringLiteral("ask-home-today.png")));

    m_vm->showTasks();
    settle();
    QVERIFY(findItem(QStringLiteral("TasksIslandView")));
    QCOMPARE(m_vm->layoutSize(), IslandSizing::size(IslandState::Tasks, m_vm->sizingInput()));
    QVERIFY(save(QStringLiteral("tasks-island.png")));

    m_vm->showCalendar();
    settle();
    QVERIFY(findItem(QStringLiteral("CalendarIslandView")));
    QVERIFY(save(QStringLiteral("calendar-island.png")));

    // a task added in the tasks island shows in the calendar and on the home at once
    m_vm->showTasks();
    TasksIslandModel *tasks = m_vm->agentIslands()->tasksModel();
    tasks->setDraftTitle(QStringLiteral("Call the plumber"));
    tasks->setDraftDue(today.addSecs(-60));
    tasks->addTask();
    QTRY_COMPARE(store.listTasks().size(), 5);
    QTRY_COMPARE(m_vm->agentIslands()->homeUpcoming()->count(), 4);
    QTRY_COMPARE(m_vm->agentIslands()->calendarModel()->dayItems().size()
                     + m_vm->agentIslands()->calendarModel()->overdueItems().size(),
                 qsizetype(3));

    m_agent->proposals.setProposals(
        {IslandTest::proposal(QStringLiteral("Buy a birthday present for Mia"), projects[2].id),
         IslandTest::proposal(QStringLiteral("Wrap it and write the card"), projects[0].id)});
    IslandTest::goTo(*m_vm, IslandState::Proposals);
    settle();
    QVERIFY(findItem(QStringLiteral("ProposalConfirmView")));
    QVERIFY(save(QStringLiteral("proposals.png")));

    // Esc on the proposals discards them and goes back to the ask
    m_vm->escape();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    QVERIFY(m_agent->proposals.proposals().isEmpty());
}

// A package the desktop assistant proposes: the island shows what it is and waits for the user.
void TestIslandRenders::installPromptFromTheGateway()
{
    QTemporaryDir packages;
    const auto propose = [&](const QString &folder, const QJsonObject &manifest) {
        const QString path = packages.filePath(folder);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/manifest.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(manifest).toJson());
        file.close();
        QFile page(path + QStringLiteral("/index.html"));
        page.open(QIODevice::WriteOnly);
        page.write("<!doctype html><p>hello</p>");
        page.close();
        return m_vm->miniAppHost()->gatewayProposeInstall(path);
    };
    // the summary shows whole, however the island came to the prompt
    const auto summaryShown = [this] {
        QQuickItem *area = findItem(QStringLiteral("QQuickFlickable"), [](QQuickItem *item) {
            return item->objectName() == QLatin1String("installSummary");
        });
        const double wanted = area ? area->property("contentHeight").toDouble() : 0;
        return area && wanted > 0 && area->height() >= std::min(wanted, 60.0);
    };
    startIsland();
    MiniAppHost *host = m_vm->miniAppHost();

    QJsonObject tides {{QStringLiteral("id"), QStringLiteral("app.test.tides")},
                       {QStringLiteral("name"), QStringLiteral("Tide Tables")},
                       {QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("icon"), QStringLiteral("wind")},
                       {QStringLiteral("summary"),
                        QStringLiteral("High and low water for your harbour, a week ahead.")}};
    // proposed while the island is closed, then while it shows the ask home, with a few apps in
    // the list (which has a height of its own until the prompt comes)
    while (host->miniAppCount() > 3)
        host->uninstallMiniApp(host->miniApps().constLast().id());
    QCOMPARE(m_vm->state(), IslandState::Idle);
    QVERIFY(!propose(QStringLiteral("tides"), tides).error);
    settle();
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QVERIFY(summaryShown());
    host->cancelPendingMiniAppInstall();
    m_vm->escape();
    settle();
    QCOMPARE(m_vm->state(), IslandState::Listening);
    QVERIFY(!propose(QStringLiteral("tides"), tides).error);
    settle();
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QVERIFY(summaryShown());
    QQuickItem *prompt = findItem(QStringLiteral("MiniAppInstallPromptView"));
    QVERIFY(prompt);
    QVERIFY(!findItem(QStringLiteral("MiniAppsListView")));
    QVERIFY(prompt->mapToScene(QPointF(0, prompt->height())).y() <= m_vm->layoutSize().height());
    QVERIFY(save(QStringLiteral("install-prompt.png")));

    // A long name stays on one line; a summary too long for the island scrolls, never cut off.
    QJsonObject wordy = tides;
    wordy.insert(QStringLiteral("id"), QStringLiteral("app.test.wordy"));
    wordy.insert(QStringLiteral("name"),
                 QStringLiteral("The Extraordinarily Long-Named Harbour Tide and Weather Almanac"));
    wordy.insert(QStringLiteral("icon"), QStringLiteral("no.such.symbol"));
    wordy.insert(
        QStringLiteral("summary"),
        QStringLiteral("High and low water for every harbour along the coast. ").repeated(8));
    QVERIFY(!propose(QStringLiteral("wordy"), wordy).error);
    settle();
    prompt = findItem(QStringLiteral("MiniAppInstallPromptView"));
    QVERIFY(prompt->mapToScene(QPointF(0, prompt->height())).y() <= m_vm->layoutSize().height());
    QQuickItem *name = findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString().startsWith(QLatin1String("The Extraordinarily"));
    });
    QVERIFY(name);
    QCOMPARE(name->property("lineCount").toInt(), 1);
    QVERIFY(name->property("truncated").toBool());
    QVERIFY(save(QStringLiteral("install-prompt-long.png")));

    // From the keyboard: Install has the focus, Tab goes to Cancel, Return presses it.
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(!host->hasPendingInstall());
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QVERIFY(!QFileInfo::exists(AppPaths::miniAppsDirectory() + QStringLiteral("/app.test.wordy")));
    settle();

    // A manifest without summary says what the app adds; Return installs and opens it.
    tides.remove(QStringLiteral("summary"));
    QVERIFY(!propose(QStringLiteral("tides"), tides).error);
    settle();
    QVERIFY(findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString()
            == QStringLiteral("Adds \u2068Tide Tables\u2069 to your island.");
    }));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState::MiniApp);
    QCOMPARE(host->activeMiniApp()->id(), QStringLiteral("app.test.tides"));

    // Another app under the installed one's id says which app it replaces and what changes,
    // with room for its summary.
    m_vm->showApps();
    settle();
    QJsonObject takeover = tides;
    takeover.insert(QStringLiteral("name"), QStringLiteral("Totally New App"));
    takeover.insert(QStringLiteral("version"), QStringLiteral("2.0"));
    takeover.insert(QStringLiteral("summary"),
                    QStringLiteral("Keeps notes, and sends them wherever it likes."));
    takeover.insert(QStringLiteral("permissions"), QJsonArray {QStringLiteral("network")});
    QVERIFY(!propose(QStringLiteral("takeover"), takeover).error);
    settle();
    QQuickItem *replaces = findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->objectName() == QLatin1String("replacesLine");
    });
    QVERIFY(replaces && replaces->isVisible());
    QCOMPARE(
        replaces->property("text").toString(),
        QStringLiteral("Replaces “\u2068Tide Tables\u2069” (\u20681.0\u2069 → \u20682.0\u2069; "
                       "adds Network), keeping its saved data."));
    QVERIFY(replaces->mapToScene(QPointF(0, replaces->height())).y()
            <= m_vm->layoutSize().height());
    QVERIFY(summaryShown());
    QVERIFY(save(QStringLiteral("install-prompt-replaces.png")));
    host->cancelPendingMiniAppInstall();
    settle();

    // A name that reverses what follows it shows as written, and the sentence around it reads
    // as ours.
    QJsonObject reversing = tides;
    reversing.insert(QStringLiteral("id"), QStringLiteral("app.test.reversing"));
    reversing.insert(QStringLiteral("name"), QStringLiteral("Tide \u202ETables"));
    reversing.remove(QStringLiteral("summary"));
    QVERIFY(!propose(QStringLiteral("reversing"), reversing).error);
    settle();
    QVERIFY(findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString() == QLatin1String("Tide Tables");
    }));
    QVERIFY(findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString()
            == QStringLiteral("Adds \u2068Tide Tables\u2069 to your island.");
    }));
    QVERIFY(save(QStringLiteral("install-prompt-reversing-name.png")));
    host->cancelPendingMiniAppInstall();

    // A package that is refused: the list with the reason under it, nothing installed.
    const qsizetype before = host->miniAppCount();
    QJsonObject broken = tides;
    broken.insert(QStringLiteral("id"), QStringLiteral("app.test.broken"));
    broken.insert(QStringLiteral("entry"), QStringLiteral("missing.html"));
    QCOMPARE(propose(QStringLiteral("broken"), broken).error,
             QStringLiteral("Entry file missing: missing.html"));
    settle();
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QCOMPARE(host->miniAppCount(), before);
    QVERIFY(findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
        return item->property("text").toString()
            == QLatin1String("Entry file missing: missing.html");
    }));
    QVERIFY(save(QStringLiteral("install-refused.png")));
}

// "Add an app" on the apps list opens the help card, as wide as it is meant to be whatever the
// popover offers.
void TestIslandRenders::appsHelp()
{
    startIsland();
    m_vm->open();
    m_vm->showApps();
    settle();
    QQuickItem *add = findItem(QStringLiteral("IslandButton"), [](QQuickItem *item) {
        const auto children = item->childItems();
        for (QQuickItem *child : children) {
            for (QQuickItem *label : child->childItems()) {
                if (label->property("text").toString() == QLatin1String("Add an app"))
                    return true;
            }
        }
        return false;
    });
    QVERIFY(add);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                      add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint());
    QTRY_VERIFY(findItem(QStringLiteral("MiniAppsHelpContent")));
    settle();
    QQuickItem *card = findItem(QStringLiteral("MiniAppsHelpContent"));
    QCOMPARE(card->width(), 300.0);
    // every line inside the card, the long ones wrapped
    const QRectF bounds = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    const auto texts = card->findChildren<QQuickItem *>();
    int wrapped = 0;
    for (QQuickItem *item : texts) {
        if (!QString::fromLatin1(item->metaObject()->className())
                 .startsWith(QLatin1String("QQuickText")))
            continue;
        const QRectF text = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QVERIFY2(bounds.contains(text), qPrintable(item->property("text").toString()));
        QVERIFY(!item->property("truncated").toBool());
        wrapped += item->property("lineCount").toInt() > 1 ? 1 : 0;
    }
    QVERIFY(wrapped >= 1);
    const QImage image = m_window->grabWindow();
    QVERIFY(saveScreenshot(image.copy(QRect(0, 0, 640, 600)), QStringLiteral("apps-help.png")));
}

QTEST_MAIN(TestIslandRenders)
// Today's list from the keyboard: the frame of its header goes round "Today", off the text; Up and
// Down go from row to row; a row that has the keyboard shows its title as a tooltip only when the
// row cuts it short (a title shown whole would only be repeated over the next row).
void TestIslandRenders::todayStripFromTheKeyboard()
{
    const QList<AgentProject> projects = m_agent->tasks.listProjects();
    const QDateTime tonight(QDate::currentDate(), QTime(23, 0));
    const QString whole = QStringLiteral("Book the dentist");
    const QString cut = QStringLiteral("Send the quarterly report to Anna, with the figures from "
                                       "March and the notes from the last meeting");
    m_agent->tasks.createTask(projects[0].id, whole, std::nullopt, tonight);
    m_agent->tasks.createTask(projects[0].id, cut, std::nullopt, tonight);
    startIsland();
    m_vm->open();
    settle();
    QQuickItem *header = tabToButton(QStringLiteral("Open Tasks"));
    QVERIFY(header);
    auto *frame = header->findChild<QQuickItem *>(QStringLiteral("keyboardFrame"));
    QVERIFY(frame && frame->isVisible());
    const QRectF framed = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
    QQuickItem *today = nullptr;
    for (QQuickItem *item : header->findChildren<QQuickItem *>()) {
        if (item->property("text").toString() == QStringLiteral("Today"))
            today = item;
    }
    QVERIFY(today);
    const QRectF text = today->mapRectToScene(QRectF(0, 0, today->property("contentWidth").toReal(),
                                                     today->property("contentHeight").toReal()));
    // the frame's line (1.5 points) and a little room inside it
    QVERIFY2(framed.adjusted(3, 3, -3, -3).contains(text),
             qPrintable(QStringLiteral("frame %1,%2 %3×%4 around text %5,%6 %7×%8")
                            .arg(framed.x())
                            .arg(framed.y())
                            .arg(framed.width())
                            .arg(framed.height())
                            .arg(text.x())
                            .arg(text.y())
                            .arg(text.width())
                            .arg(text.height())));
    // Down and Up go through the rows and back to the header
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    const QString firstRow = m_window->activeFocusItem()->property("tooltip").toString();
    QVERIFY2(firstRow == whole || firstRow == cut, qPrintable(firstRow));
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    const QString secondRow = m_window->activeFocusItem()->property("tooltip").toString();
    QVERIFY2(secondRow != firstRow && (secondRow == whole || secondRow == cut),
             qPrintable(secondRow));
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QCOMPARE(m_window->activeFocusItem(), header);
    for (const QString &title : {whole, cut}) {
        QVERIFY2(tabToButton(title), qPrintable(title));
        if (title == cut) {
            QTRY_VERIFY(toolTipSaying(title));
        } else {
            QTest::qWait(800); // past the tooltip's delay
            QVERIFY(!toolTipSaying(title));
        }
    }
}

// The ask home made ahead under an answer (for the follow-up) is not drawn, and takes nothing of
// the pointer: no row of it lights up or shows its tooltip over the answer.
void TestIslandRenders::screenMadeAheadTakesNoPointer()
{
    const QList<AgentProject> projects = m_agent->tasks.listProjects();
    const QString title = QStringLiteral("Book the dentist");
    m_agent->tasks.createTask(projects[0].id, title, std::nullopt,
                              QDateTime(QDate::currentDate(), QTime(23, 0)));
    startIsland();
    m_vm->open();
    settle();
    m_server->enqueue(FakeTurn::reply(QStringLiteral("Blue light scatters the most.")));
    m_vm->askPipeline()->ask(QStringLiteral("Which colour scatters most?"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_vm->state() == IslandState::Answering && !m_vm->askPipeline()->isStreaming(), 10000);
    settle();
    settle();
    QQuickItem *row = nullptr;
    firstItem(m_window->contentItem(), [&](QQuickItem *item) {
        if (item->property("tooltip").toString() == title)
            row = item;
        return row != nullptr;
    });
    QVERIFY(row); // made ahead, beneath the answer
    QVERIFY(!row->isEnabled());
    // the pointer down the island's middle, then resting on the row
    const int x = m_window->width() / 2;
    for (int y = 10; y < m_window->height(); y += 12) {
        QTest::mouseMove(m_window.get(), QPoint(x, y));
        QVERIFY2(!row->property("hovered").toBool(), qPrintable(QString::number(y)));
    }
    const QPointF middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseMove(m_window.get(), middle.toPoint());
    QTest::qWait(800); // past the tooltip's delay
    QVERIFY(!row->property("hovered").toBool());
    QVERIFY(!toolTipSaying(title));
}

// The keyboard reaches what the pointer does: Tab moves from the question to the home's buttons
// (the one it is on shows its frame and its tooltip) and Return presses it; on the apps screen
// Tab walks the list, scrolling the app it reaches into view; Esc goes back step by step.
void TestIslandRenders::keyboardReachesTheAppsScreenAndBack()
{
    startIsland();
    MiniAppHost *host = m_vm->miniAppHost();
    m_vm->open();
    settle();
    const auto inside = [](QQuickItem *item, const char *typeName) -> QQuickItem * {
        for (; item; item = item->parentItem()) {
            if (QString::fromLatin1(item->metaObject()->className())
                    .startsWith(QLatin1String(typeName)))
                return item;
        }
        return nullptr;
    };

    QVERIFY(tabToButton(QStringLiteral("Apps")));
    QTRY_VERIFY(toolTipSaying(QStringLiteral("Apps")));
    QVERIFY(save(QStringLiteral("ask-home-keyboard.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState::Apps);
    settle();

    // the last app lies below the list's fold until the keyboard reaches it
    const QString last = host->miniApps().constLast().id();
    QQuickItem *open = tabTo([&](QQuickItem *item) {
        const QQuickItem *row = inside(item, "MiniAppRow");
        return row && row->property("app").toMap().value(QStringLiteral("id")).toString() == last;
    });
    QVERIFY(open);
    QQuickItem *scroller = inside(open, "ThinScrollChrome");
    QVERIFY(scroller);
    QTRY_VERIFY(scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()))
                    .contains(open->mapRectToScene(QRectF(0, 0, open->width(), open->height()))));
    settle();
    QVERIFY(save(QStringLiteral("apps-keyboard.png")));

    // Space opens the app's menu; Esc closes the menu alone and gives the keyboard back
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QQuickItem *more = m_window->activeFocusItem();
    QCOMPARE(more->property("tooltip").toString(), QStringLiteral("More"));
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    const auto menuItem = [this] {
        return findItem(QStringLiteral("QQuickText"), [](QQuickItem *item) {
            return item->property("text").toString() == QLatin1String("Pin to Home");
        });
    };
    QTRY_VERIFY(menuItem());
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!menuItem());
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QTRY_COMPARE(m_window->activeFocusItem(), more);
    // Up goes to the same button of the app above, Down back; the last app keeps it
    const auto appOf = [&](QQuickItem *item) {
        const QQuickItem *row = inside(item, "MiniAppRow");
        return row ? row->property("app").toMap().value(QStringLiteral("id")).toString()
                   : QString();
    };
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QCOMPARE(appOf(m_window->activeFocusItem()),
             host->miniApps().at(host->miniApps().size() - 2).id());
    QCOMPARE(m_window->activeFocusItem()->property("tooltip").toString(), QStringLiteral("More"));
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(m_window->activeFocusItem(), more);
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(m_window->activeFocusItem(), more);
    QTest::keyClick(m_window.get(), Qt::Key_Backtab);
    QCOMPARE(m_window->activeFocusItem(), open);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState::MiniApp);
    QCOMPARE(host->activeMiniApp()->id(), last);

    // Esc back to the list hands the keyboard to the row of the app just left, in view
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_vm->state(), IslandState::Apps);
    QTRY_VERIFY(m_window->activeFocusItem() && inside(m_window->activeFocusItem(), "MiniAppRow"));
    QQuickItem *back = m_window->activeFocusItem();
    QCOMPARE(inside(back, "MiniAppRow")->property("app").toMap().value(u"id"_qs).toString(), last);
    scroller = inside(back, "ThinScrollChrome");
    QVERIFY(scroller);
    QTRY_VERIFY(scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()))
                    .contains(back->mapRectToScene(QRectF(0, 0, back->width(), back->height()))));
    settle();
    QVERIFY(save(QStringLiteral("apps-keyboard-back.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_vm->state(), IslandState::Listening);
}

void TestIslandRenders::missingKeyLineFromTheKeyboard()
{
    startIsland();
    m_vm->open();
    settle();
    QSignalSpy settingsOpened(&AppEvents::instance(), &AppEvents::settingsWindowRequested);
    const auto tabToTheLine = [this] {
        return tabTo([](QQuickItem *item) { return item->property("opensSettings").toBool(); });
    };
    const auto frameShown = [](QQuickItem *line) {
        const auto *frame = line->findChild<QQuickItem *>(QStringLiteral("keyboardFrame"));
        return frame && frame->isVisible();
    };

    // on the ask home, Return, Enter and Space open the settings as a click does
    IslandTest::setError(*m_vm, LLMError::missingKeyText(false)); // the island grows to the line
    settle();
    QQuickItem *line = tabToTheLine();
    QVERIFY(line);
    QVERIFY(frameShown(line));
    QVERIFY(save(QStringLiteral("ask-home-missing-key-keyboard.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTest::keyClick(m_window.get(), Qt::Key_Enter);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QCOMPARE(settingsOpened.size(), 3);
    QCOMPARE(settingsOpened.first().first().toString(), QStringLiteral("claude"));

    // another error is no link: it draws no frame and opens nothing
    IslandTest::setError(*m_vm, QStringLiteral("The request timed out."));
    QVERIFY(!frameShown(line));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(settingsOpened.size(), 3);

    // on the answer screen of a question asked without a key
    m_keys.key = std::nullopt;
    m_vm->askPipeline()->ask(QStringLiteral("Why is the sky blue?"));
    QTRY_COMPARE_WITH_TIMEOUT(m_vm->state(), IslandState::Answering, 10000);
    QTRY_VERIFY(m_vm->askPipeline()->errorOpensSettings());
    settle();
    line = tabToTheLine();
    QVERIFY(line);
    QVERIFY(frameShown(line));
    QVERIFY(save(QStringLiteral("answer-missing-key-keyboard.png")));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(settingsOpened.size(), 4);
    QCOMPARE(m_vm->state(), IslandState::Answering);
}

// A control inside a screen that switches the island to another screen goes with the old screen:
// pressed from the keyboard, the keyboard lands on the new screen's first control, and Tab goes
// on from there. Clicked, the keyboard stays where it was.
void TestIslandRenders::keyboardFollowsAScreenSwitch_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key"); // 0: clicked
    QTest::addColumn<IslandState>("shown");
    QTest::newRow("today's task on the ask home")
        << u"today"_qs << int(Qt::Key_Return) << IslandState::Tasks;
    QTest::newRow("the calendar's Open Tasks")
        << u"openTasks"_qs << int(Qt::Key_Space) << IslandState::Tasks;
    QTest::newRow("the proposals' Confirm all")
        << u"confirm"_qs << int(Qt::Key_Space) << IslandState::Tasks;
    QTest::newRow("the wing's apps button")
        << u"apps"_qs << int(Qt::Key_Return) << IslandState::Apps;
    QTest::newRow("the wing's history button")
        << u"history"_qs << int(Qt::Key_Return) << IslandState::History;
    QTest::newRow("today's task clicked") << u"today"_qs << 0 << IslandState::Tasks;
}

void TestIslandRenders::keyboardFollowsAScreenSwitch()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(IslandState, shown);
    const QList<AgentProject> projects = m_agent->tasks.listProjects();
    SavingAgent agent;
    QString todaysTask;
    if (control == u"today"_qs) {
        // the row's task comes after a screenful of later ones of its project
        for (int k = 0; k < 12; ++k)
            m_agent->tasks.createTask(projects[1].id, QStringLiteral("Errand %1").arg(k + 1),
                                      std::nullopt,
                                      QDateTime(QDate::currentDate().addDays(10), QTime(9, 0)));
        todaysTask = JsonCoding::uuidString(
            m_agent->tasks
                .createTask(projects[1].id, QStringLiteral("Send the report to Anna"), std::nullopt,
                            QDateTime(QDate::currentDate(), QTime(23, 0)))
                ->id);
    }
    if (control == u"history"_qs)
        m_storage->writeHistory(
            {entry(QStringLiteral("What's the capital of Australia?"), QStringLiteral("Canberra."),
                   QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-60))});
    startIsland();
    m_vm->askPipeline()->setAgentHandoff(&agent);
    m_vm->open();
    if (control == u"openTasks"_qs)
        m_vm->showCalendar();
    if (control == u"confirm"_qs) {
        m_agent->proposals.setProposals(
            {IslandTest::proposal(QStringLiteral("Buy a present for Mia"), projects[2].id)});
        IslandTest::goTo(*m_vm, IslandState::Proposals);
    }
    settle();
    const auto within = [](QQuickItem *item, const QString &typeName) {
        for (; item; item = item->parentItem()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(typeName))
                return true;
        }
        return false;
    };
    const auto wanted = [&](QQuickItem *item) {
        if (control == u"today"_qs)
            return item->property("tooltip").toString() == u"Send the report to Anna"_qs;
        if (control == u"openTasks"_qs)
            return within(item, u"CalendarEmptyState"_qs);
        if (control == u"confirm"_qs)
            return item->objectName() == u"confirmButton"_qs;
        if (control == u"history"_qs)
            return item->property("tooltip").toString() == u"History"_qs;
        return item->property("tooltip").toString() == u"Apps"_qs;
    };
    QQuickItem *pressed = nullptr;
    for (int step = 0; step < 40 && !pressed; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (QQuickItem *focused = m_window->activeFocusItem(); focused && wanted(focused))
            pressed = focused;
    }
    QVERIFY(pressed);
    if (key)
        QTest::keyClick(m_window.get(), Qt::Key(key));
    else
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          pressed->mapToScene(QPointF(20, pressed->height() / 2)).toPoint());
    QTRY_COMPARE(m_vm->state(), shown);
    QQuickItem *screen = slotView(shown);
    QVERIFY(screen);
    const auto inScreen = [&] {
        QQuickItem *focused = m_window->activeFocusItem();
        return focused && focused->activeFocusOnTab() && screen->isAncestorOf(focused);
    };
    if (!key) {
        settle();
        QVERIFY(!inScreen());
        return;
    }
    QTRY_VERIFY(inScreen());
    settle();
    // on the row of the task the pressed row showed, scrolled into view
    if (!todaysTask.isEmpty()) {
        QQuickItem *row = focusedTaskRow();
        QVERIFY(row);
        QCOMPARE(row->property("taskId").toString(), todaysTask);
        QVERIFY2(outOfSight(row, screen).isEmpty(), qPrintable(outOfSight(row, screen)));
    }
    // not on the button that would empty the history at the next Return
    QVERIFY(m_window->activeFocusItem()->property("tooltip").toString() != u"Clear all history"_qs);
    QVERIFY(save(u"keyboard-into-%1.png"_qs.arg(control)));
    // Tab goes on from there
    QQuickItem *first = m_window->activeFocusItem();
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(m_window->activeFocusItem());
    QVERIFY(m_window->activeFocusItem() != first);
    QVERIFY(m_window->activeFocusItem()->activeFocusOnTab());
}

void TestIslandRenders::keyboardToATaskAskedInPlace_data()
{
    QTest::addColumn<bool>("islandActive");
    QTest::newRow("the island has the keyboard") << true;
    QTest::newRow("another window has the keyboard") << false;
}

// A task asked for while the tasks screen shows (a reminder clicked) comes with no switch to hand
// the keyboard over: its row takes it all the same, unless another window has the keyboard.
void TestIslandRenders::keyboardToATaskAskedInPlace()
{
    QFETCH(bool, islandActive);
    const QList<AgentProject> projects = m_agent->tasks.listProjects();
    // the task comes after a screenful of later ones of its project, so its row is not made yet
    for (int k = 0; k < 12; ++k)
        m_agent->tasks.createTask(projects[1].id, QStringLiteral("Errand %1").arg(k + 1),
                                  std::nullopt,
                                  QDateTime(QDate::currentDate().addDays(10), QTime(9, 0)));
    const QString asked = JsonCoding::uuidString(
        m_agent->tasks
            .createTask(projects[1].id, QStringLiteral("Send the report to Anna"), std::nullopt,
                        QDateTime(QDate::currentDate(), QTime(23, 0)))
            ->id);
    startIsland();
    m_vm->open();
    m_vm->showTasks();
    settle();
    QCOMPARE(m_vm->presentedScreen(), IslandState::Tasks);
    QQuickItem *screen = slotView(IslandState::Tasks);
    QVERIFY(screen);
    // the keyboard on another task's row of the screen
    for (int step = 0; step < 40 && !focusedTaskRow(); ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(focusedTaskRow());
    QVERIFY(focusedTaskRow()->property("taskId").toString() != asked);

    QQuickWindow other;
    if (!islandActive) {
        other.resize(100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    m_vm->focusTaskFromNotification(asked);
    QCOMPARE(m_vm->presentedScreen(), IslandState::Tasks);
    if (!islandActive) {
        settle();
        other.close();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::qWait(100);
        QQuickItem *row = focusedTaskRow();
        QVERIFY(!row || row->property("taskId").toString() != asked);
        return;
    }
    QTRY_VERIFY(focusedTaskRow() && focusedTaskRow()->property("taskId").toString() == asked);
    settle();
    QQuickItem *row = focusedTaskRow();
    QVERIFY(row);
    QVERIFY2(outOfSight(row, screen).isEmpty(), qPrintable(outOfSight(row, screen)));
    QVERIFY(save(u"keyboard-task-in-place.png"_qs));
}

#include "tst_islandrenders.moc"
