// A screen made ahead of its showing (the one a wing button opens, while the button has the
// pointer or the keyboard; the answer's, while the island thinks) is made in steps between the
// window's frames. The window lays out and draws whatever is made so far at each frame, before the
// outer layouts of the parts made last are complete. Every such screen settles all the same: no
// part of it lays itself out again and again (which held the main thread in a loop the island
// never left), and the switch shows the very content made ahead.

#include "IslandRootWindow.h"
#include "IslandTestSupport.h"
#include "Notch/Controller/MiniAppHost.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Notch/Views/IslandScreenSlots.h"
#include "Notch/Views/NotchRootModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "StepIncubation.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

void brimletImportQmlPlugins();

using IslandState = IslandStateType::IslandState;

namespace {

HistoryEntry entry(const QString &question, int minutesAgo)
{
    HistoryEntry e = HistoryEntry::make(question, QStringLiteral("An **answer**."), {},
                                        std::nullopt, QUuid::createUuid());
    e.date = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return e;
}

} // namespace

class TestScreensMadeInSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }
    void init();
    void cleanup();
    void madeAheadSettles_data();
    void madeAheadSettles();

private:
    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    FixedMotionPreference m_motion {true};
};

void TestScreensMadeInSteps::init()
{
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_storage->writeHistory({entry(QStringLiteral("How tall is the Eiffel Tower?"), 40),
                             entry(QStringLiteral("Sunrise in Lisbon tomorrow?"), 20)});
    MotionPreference::setShared(&m_motion);
}

void TestScreensMadeInSteps::cleanup()
{
    MotionPreference::setShared(nullptr);
    m_storage.reset();
}

void TestScreensMadeInSteps::madeAheadSettles_data()
{
    QTest::addColumn<IslandState>("screen");
    // a text the screen shows once switched to
    QTest::addColumn<QString>("shows");
    QTest::newRow("apps") << IslandState::Apps << u"Focus Timer"_qs;
    QTest::newRow("history") << IslandState::History << u"Sunrise in Lisbon tomorrow?"_qs;
    QTest::newRow("tasks") << IslandState::Tasks << u"Water the plants"_qs;
    QTest::newRow("calendar") << IslandState::Calendar
                              << u"Call the plumber about the kitchen tap"_qs;
    // made while the island thinks, not aimed at; its text is drawn by the answer itself
    QTest::newRow("answer") << IslandState::Answering << QString();
}

void TestScreensMadeInSteps::madeAheadSettles()
{
    QFETCH(IslandState, screen);
    QFETCH(QString, shows);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("polish")));
    IslandTest::AgentIslandFixture agent;
    const QUuid home = agent.tasks.listProjects().first().id;
    QVERIFY(agent.tasks.createTask(home, QStringLiteral("Water the plants")).hasValue());
    QVERIFY(agent.tasks
                .createTask(home, QStringLiteral("Call the plumber about the kitchen tap"),
                            std::nullopt, QDateTime::currentDateTime().addSecs(3600))
                .hasValue());
    NotchViewModel vm(IslandTest::macBook(), agent.services());
    vm.miniAppHost()->reloadMiniApps();
    QVERIFY(!vm.miniAppHost()->miniApps().isEmpty());

    IslandTest::StepIncubation steps; // outlives the engine it paces
    QQmlEngine engine;
    engine.setIncubationController(&steps);
    const std::unique_ptr<QQuickWindow> window = IslandTest::showIsland(engine, &vm, {960, 540});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    vm.open();
    QVERIFY(steps.stepUntilMade(window.get()));
    QTest::qWait(50);

    QQuickItem *view
        = IslandTest::visibleItems(window->contentItem(), u"NotchRootView"_qs).value(0);
    QVERIFY(view);
    auto *root = qvariant_cast<NotchRootModel *>(view->property("islandModel"));
    QVERIFY(root);
    if (screen == IslandState::Answering)
        IslandTest::goTo(vm, IslandState::Thinking);
    else
        root->aimAt(screen);
    IslandScreenSlot *made = root->screenSlots()->prepared();
    QVERIFY(made);
    QCOMPARE(made->screen(), screen);
    QVERIFY(steps.stepUntilMade(window.get()));

    switch (screen) {
    case IslandState::Apps:
        vm.showApps();
        break;
    case IslandState::History:
        vm.showHistory();
        break;
    case IslandState::Tasks:
        vm.showTasks();
        break;
    case IslandState::Calendar:
        vm.showCalendar();
        break;
    default:
        IslandTest::setAnswer(vm, QStringLiteral("The first words of the answer."), true);
        IslandTest::goTo(vm, IslandState::Answering);
        break;
    }
    QCOMPARE(root->screenSlots()->current(), made);
    QVERIFY(steps.stepUntilMade(window.get()));
    QTest::qWait(50);
    window->grabWindow();
    if (shows.isEmpty())
        return;
    const QList<QQuickItem *> texts
        = IslandTest::visibleItems(window->contentItem(), u"QQuickText"_qs, [&](QQuickItem *item) {
              return item->property("text").toString() == shows;
          });
    QVERIFY(!texts.isEmpty());
    QVERIFY(texts.first()->width() > 40);
}

QTEST_MAIN(TestScreensMadeInSteps)
#include "tst_screensmadeinsteps.moc"
