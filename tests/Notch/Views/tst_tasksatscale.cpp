// The tasks screen in the island over 10,000 open tasks, driven with the pointer and keyboard as a
// user would: it makes only the rows in view while it opens, scrolls and filters; a project chip
// selects that project's tasks; a row dragged by its handle lands where it was dropped and the
// store keeps that order; a row's menu moves its task to another project; the add field adds a
// task at the end of the project; a row's menu opened from the keyboard gives the keyboard back
// when it closes. The calendar's day lists hundreds of overdue tasks the same way.
// Renders go to BRIMLET_SCREENSHOT_DIR when it is set.

#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Agent/Views/TasksListState.h"
#include "IslandRootWindow.h"
#include "IslandTestSupport.h"
#include "LargeTaskStore.h"
#include "Notch/Controller/NotchViewModel.h"
#include "Platform/Desktop/MotionPreference.h"
#include "Screenshot.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

void brimletImportQmlPlugins();

namespace {

constexpr int TaskCount = 10000;
// Rows of about 50 points in a list about 300 points tall, with a margin made beyond it: far
// fewer than a screen that makes every row.
constexpr int MostRowsMade = 60;

} // namespace

class TestTasksAtScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensScrollsAndFiltersMakingOnlyRowsInView();
    void projectChipReusesTheRows();
    void dragReordersTheProject();
    void menuMovesATask();
    void addFieldAddsAtTheEnd();
    void menuGivesTheKeyboardBack_data();
    void menuGivesTheKeyboardBack();
    void menuClosedByAClickOutside();
    void calendarDayMakesOnlyRowsInView();

private:
    void openTasks();
    // Waits until the list keeps its size.
    void settle();
    QList<QQuickItem *> items(const QString &typeName,
                              const std::function<bool(QQuickItem *)> &match = {}) const;
    QQuickItem *item(const QString &typeName,
                     const std::function<bool(QQuickItem *)> &match = {}) const;
    QQuickItem *list() const { return item(QStringLiteral("ThinScrollList")); }
    int rowsMade() const { return int(items(QStringLiteral("TaskRow")).size()); }
    void click(QQuickItem *target);
    QUuid project(const QString &name) const;
    // The list's row (its delegate) holding the keyboard, or null.
    QQuickItem *focusedRow() const;
    QStringList titlesOf(const QUuid &project) const;

    FixedMotionPreference m_motion {true};
    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<IslandTest::AgentIslandFixture> m_agent;
    std::unique_ptr<NotchViewModel> m_vm;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestTasksAtScale::initTestCase()
{
    brimletImportQmlPlugins();
}

void TestTasksAtScale::init()
{
    MotionPreference::setShared(&m_motion);
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_agent = std::make_unique<IslandTest::AgentIslandFixture>([](const QString &path) {
        LargeTaskStore::write(path, TaskCount, QDateTime::currentDateTime().addDays(-30));
    });
    QCOMPARE(m_agent->tasks.listTasks().size(), TaskCount);
    m_vm = std::make_unique<NotchViewModel>(IslandTest::macBook(), m_agent->services());
    m_engine = std::make_unique<QQmlEngine>();
    m_window = IslandTest::showIsland(*m_engine, m_vm.get(), QSize(640, 600));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestTasksAtScale::cleanup()
{
    m_window.reset();
    m_engine.reset();
    m_vm.reset();
    m_agent.reset();
    m_storage.reset();
    MotionPreference::setShared(nullptr);
}

QList<QQuickItem *> TestTasksAtScale::items(const QString &typeName,
                                            const std::function<bool(QQuickItem *)> &match) const
{
    return IslandTest::visibleItems(m_window->contentItem(), typeName, match);
}

QQuickItem *TestTasksAtScale::item(const QString &typeName,
                                   const std::function<bool(QQuickItem *)> &match) const
{
    const QList<QQuickItem *> found = items(typeName, match);
    return found.isEmpty() ? nullptr : found.first();
}

void TestTasksAtScale::click(QQuickItem *target)
{
    QVERIFY(target);
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
}

QQuickItem *TestTasksAtScale::focusedRow() const
{
    const QQuickItem *content
        = list() ? list()->property("contentItem").value<QQuickItem *>() : nullptr;
    for (QQuickItem *at = m_window->activeFocusItem(); at && content; at = at->parentItem()) {
        if (at->parentItem() == content)
            return at;
    }
    return nullptr;
}

QUuid TestTasksAtScale::project(const QString &name) const
{
    for (const AgentProject &p : m_agent->tasks.listProjects()) {
        if (p.name == name)
            return p.id;
    }
    return {};
}

QStringList TestTasksAtScale::titlesOf(const QUuid &projectId) const
{
    QStringList titles;
    for (const AgentTask &task : m_agent->tasks.listTasks(projectId, AgentTaskStatus::Open))
        titles.append(task.title);
    return titles;
}

void TestTasksAtScale::openTasks()
{
    m_vm->open();
    m_vm->showTasks();
    QTRY_VERIFY(list());
    QTRY_VERIFY(rowsMade() > 0);
    settle();
}

void TestTasksAtScale::settle()
{
    // the island grows to its size over a few frames; rows measured before then are narrower
    QSizeF last;
    for (int still = 0, tries = 0; still < 3 && tries < 100; ++tries) {
        QTest::qWait(50);
        const QSizeF now = list() ? list()->size() : QSizeF();
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

void TestTasksAtScale::opensScrollsAndFiltersMakingOnlyRowsInView()
{
    // until the screen first shows, the island holds the tasks' count and none of their rows
    TasksIslandModel *tasks = m_vm->agentIslands()->tasksModel();
    QCOMPARE(tasks->listedCount(), TaskCount);
    QVERIFY(!tasks->hasRows());
    openTasks();
    QVERIFY(tasks->hasRows());
    QVERIFY2(rowsMade() <= MostRowsMade, qPrintable(QString::number(rowsMade())));
    QCOMPARE(list()->property("count").toInt(), TaskCount);

    // to the end of the list and back: the rows in view are the last tasks, then the first
    QMetaObject::invokeMethod(list(), "positionViewAtEnd");
    QTRY_VERIFY(item(QStringLiteral("TaskRow"), [](QQuickItem *row) {
        return row->property("title").toString().startsWith(u"Task number 9999 "_qs);
    }));
    QVERIFY(rowsMade() <= MostRowsMade);
    QMetaObject::invokeMethod(list(), "positionViewAtBeginning");
    QTRY_VERIFY(item(QStringLiteral("TaskRow"), [](QQuickItem *row) {
        return row->property("title").toString().startsWith(u"Task number 0 "_qs);
    }));

    // a project chip, chosen down the list of all tasks, lists that project's tasks alone from
    // its first, with their drag handles; the rows made for the list of all are given to the
    // project's (none made anew)
    QMetaObject::invokeMethod(list(), "positionViewAtIndex", Q_ARG(int, 120),
                              Q_ARG(int, 0 /* ListView.Beginning */));
    QTRY_VERIFY(item(QStringLiteral("TaskRow"), [](QQuickItem *row) {
        return row->property("title").toString().startsWith(u"Task number 120 "_qs);
    }));
    // still gliding from a flick when the chip is chosen
    const double before = list()->property("contentY").toDouble();
    QMetaObject::invokeMethod(list(), "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -2000));
    QTRY_VERIFY(list()->property("contentY").toDouble() > before + 50);
    QVERIFY(list()->property("moving").toBool());
    int rowsGone = 0;
    for (QQuickItem *row : items(QStringLiteral("TaskRow")))
        connect(row, &QObject::destroyed, this, [&rowsGone] { ++rowsGone; });
    click(item(QStringLiteral("TaskChip"),
               [](QQuickItem *chip) { return chip->property("title") == u"Work"_qs; }));
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    QTRY_COMPARE(model->selectedProjectIdText(), JsonCoding::uuidString(project(u"Work"_qs)));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3);
    const QString firstOfWork = titlesOf(project(u"Work"_qs)).first();
    settle();
    QVERIFY(!list()->property("moving").toBool());
    QQuickItem *first = item(QStringLiteral("TaskRow"), [&](QQuickItem *row) {
        return row->property("title") == firstOfWork;
    });
    QVERIFY(first);
    const double top = first->mapToItem(list(), QPointF(0, 0)).y();
    QVERIFY2(top >= 0 && top < first->height(), qPrintable(QString::number(top)));
    QCOMPARE(rowsGone, 0);
    QVERIFY(rowsMade() <= MostRowsMade);
    QVERIFY(item(QStringLiteral("GestureReorderGrip")));
    QVERIFY(saveScreenshot(m_window->grabWindow(), u"tasks-10000-one-project.png"_qs));
    click(item(QStringLiteral("TaskChip"),
               [](QQuickItem *chip) { return chip->property("title") == u"All"_qs; }));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount);
    QVERIFY(!item(QStringLiteral("GestureReorderGrip")));
}

// The first project chip after the screen opens gives the rows made for the list of all tasks to
// the project's tasks: no row is made for it, and the list holds no more rows than before (a list
// lays its changes out after the new rows come, and used to make a second set of rows for them).
void TestTasksAtScale::projectChipReusesTheRows()
{
    openTasks();
    const auto rowsHeld = [this] { // shown, and kept aside for reuse
        int held = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (IslandTest::isA(item, QStringLiteral("TaskRow")))
                ++held;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_window->contentItem());
        return held;
    };
    const int before = rowsHeld();
    QVERIFY(before > 0);
    click(item(QStringLiteral("TaskChip"),
               [](QQuickItem *chip) { return chip->property("title") == u"Work"_qs; }));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3);
    settle();
    QCOMPARE(rowsHeld(), before);
    QVERIFY(item(QStringLiteral("TaskRow"), [&](QQuickItem *row) {
        return row->property("title") == titlesOf(project(u"Work"_qs)).first();
    }));
}

void TestTasksAtScale::dragReordersTheProject()
{
    openTasks();
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    const QUuid work = project(u"Work"_qs);
    model->setSelectedProjectIdText(JsonCoding::uuidString(work));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3);
    settle();
    const QStringList before = titlesOf(work);

    // the second row's handle, pulled down past two rows
    QQuickItem *grip = item(QStringLiteral("GestureReorderGrip"),
                            [](QQuickItem *g) { return g->property("index").toInt() == 1; });
    QVERIFY(grip);
    QQuickItem *row = grip->parentItem();
    const double step = row->height() + 6;
    QPointF at = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2));
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at.toPoint());
    const double distance = 2 * step + 4;
    for (double moved = 0; moved < distance;) {
        moved = std::min(distance, moved + 5);
        QTest::mouseMove(m_window.get(), (at + QPointF(0, moved)).toPoint());
        QTest::qWait(5);
    }
    QTRY_VERIFY(!list()->property("isScrollEnabled").toBool()); // the list holds still
    QVERIFY(saveScreenshot(m_window->grabWindow(), u"tasks-10000-dragging.png"_qs));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, (at + QPointF(0, distance)).toPoint());

    QStringList expected = before;
    expected.move(1, 3);
    QTRY_COMPARE(titlesOf(work).mid(0, 5), expected.mid(0, 5));
    QCOMPARE(titlesOf(work).size(), before.size());
    QTRY_VERIFY(list()->property("isScrollEnabled").toBool());
    // and the rows show it
    QTRY_COMPARE(item(QStringLiteral("TaskRow"),
                      [&](QQuickItem *r) { return r->property("title") == expected.at(3); })
                     ->parentItem()
                     ->property("index")
                     .toInt(),
                 3);
}

void TestTasksAtScale::menuMovesATask()
{
    openTasks();
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    const QUuid work = project(u"Work"_qs);
    model->setSelectedProjectIdText(JsonCoding::uuidString(work));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3);
    settle();
    const QString first = titlesOf(work).first();

    QQuickItem *row = item(QStringLiteral("TaskRow"),
                           [&](QQuickItem *r) { return r->property("title") == first; });
    QVERIFY(row);
    click(item(QStringLiteral("IslandIconButton"), [&](QQuickItem *button) {
        return button->property("icon") == u"ellipsis"_qs && row->isAncestorOf(button);
    }));
    // the menu lists the projects, the row's own one disabled
    QQuickItem *shopping = nullptr;
    QTRY_VERIFY((shopping = item(QStringLiteral("MenuItem"), [](QQuickItem *entry) {
                     return entry->property("text") == u"Shopping"_qs;
                 })));
    QVERIFY(!item(QStringLiteral("MenuItem"), [](QQuickItem *entry) {
                 return entry->property("text") == u"Work"_qs;
             })->isEnabled());
    click(shopping);
    QTRY_VERIFY(titlesOf(project(u"Shopping"_qs)).contains(first));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3 - 1);
    QVERIFY(!titlesOf(work).contains(first));
}

void TestTasksAtScale::addFieldAddsAtTheEnd()
{
    openTasks();
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    const QUuid home = project(u"Home"_qs);
    model->setSelectedProjectIdText(JsonCoding::uuidString(home));
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3 + 1);

    QQuickItem *field = item(QStringLiteral("TextField"));
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    for (const char letter : "Water the plants")
        if (letter)
            QTest::keyClick(m_window.get(), letter);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(titlesOf(home).last(), u"Water the plants"_qs);
    QTRY_COMPARE(list()->property("count").toInt(), TaskCount / 3 + 2);
    QVERIFY(model->draftTitle().isEmpty());
    QVERIFY(rowsMade() <= MostRowsMade);
}

void TestTasksAtScale::menuGivesTheKeyboardBack_data()
{
    QTest::addColumn<bool>("oneProject"); // Work's tasks alone, else every task
    QTest::addColumn<bool>("lastRow"); // the list's last row, else its first
    QTest::addColumn<int>("stop"); // the row's control with the keyboard: 0 done, 1 menu
    QTest::addColumn<QList<int>>("keys"); // what closes the menu
    QTest::addColumn<int>("landsOn"); // the keyboard's row after it: 0 the same task, 1 the
                                      // next row, -1 the row before
    QTest::addColumn<bool>("removed"); // the task left the list

    // the menu: its reminder, the projects (the task's own one skipped), Delete
    const QList<int> toDelete
        = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return};
    QTest::addRow("esc") << false << false << 1 << QList<int> {Qt::Key_Escape} << 0 << false;
    QTest::addRow("esc, from the done button")
        << false << false << 0 << QList<int> {Qt::Key_Escape} << 0 << false;
    QTest::addRow("reminder armed")
        << false << false << 1 << QList<int> {Qt::Key_Down, Qt::Key_Return} << 0 << false;
    // the first task is Home's: to Work, and every task is still shown (the keyboard goes with
    // the task to its new place, the end of the list)
    QTest::addRow("moved, still listed")
        << false << false << 1 << QList<int> {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 0
        << false;
    QTest::addRow("moved out of the project shown")
        << true << false << 1 << QList<int> {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 1
        << true;
    QTest::addRow("deleted") << false << false << 1 << toDelete << 1 << true;
    QTest::addRow("deleted, from the done button") << true << false << 0 << toDelete << 1 << true;
    QTest::addRow("last row deleted") << false << true << 1 << toDelete << -1 << true;
    QTest::addRow("last row, esc")
        << true << true << 0 << QList<int> {Qt::Key_Escape} << 0 << false;
}

// A row's menu opened from the keyboard (the menu key on one control, Shift+F10 on the other)
// gives the keyboard back when it closes, with the island still on the tasks: to the same control
// of the task's row, or of the row that takes the task's place when the task leaves the list, or
// of the list's last row when the task was last. Among 10,000 tasks, of which only the rows in
// view are made.
void TestTasksAtScale::menuGivesTheKeyboardBack()
{
    QFETCH(bool, oneProject);
    QFETCH(bool, lastRow);
    QFETCH(int, stop);
    QFETCH(QList<int>, keys);
    QFETCH(int, landsOn);
    QFETCH(bool, removed);

    openTasks();
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    const int count = oneProject ? TaskCount / 3 : TaskCount;
    if (oneProject)
        model->setSelectedProjectIdText(JsonCoding::uuidString(project(u"Work"_qs)));
    QTRY_COMPARE(list()->property("count").toInt(), count);
    settle();

    const int index = lastRow ? count - 1 : 0;
    const auto titleAt = [&](int at) { return model->openRows().value(at).title; };
    const QString title = titleAt(index);
    const QString next = titleAt(lastRow ? index - 1 : index + 1);
    const auto control = [&](QQuickItem *row, int which) -> QQuickItem * {
        return item(QStringLiteral("IslandIconButton"), [&](QQuickItem *button) {
            const bool isMenu = button->property("icon") == u"ellipsis"_qs;
            return row->isAncestorOf(button) && isMenu == (which == 1);
        });
    };
    if (lastRow) {
        // the keyboard put there by Tab, which scrolls the row in as it comes
        QMetaObject::invokeMethod(list(), "positionViewAtEnd");
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = item(QStringLiteral("TaskRow"),
                                [&](QQuickItem *r) { return r->property("title") == title; })));
        control(row, stop)->forceActiveFocus(Qt::TabFocusReason);
    } else {
        click(item(QStringLiteral("TextField")));
        for (int k = 0; k < 8 && !focusedRow(); ++k)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (stop == 1)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
    }
    QVERIFY(focusedRow());
    QCOMPARE(focusedRow()->property("title").toString(), title);
    QCOMPARE(m_window->activeFocusItem(), control(focusedRow(), stop));

    if (stop == 1)
        QTest::keyClick(m_window.get(), Qt::Key_Menu);
    else
        QTest::keyClick(m_window.get(), Qt::Key_F10, Qt::ShiftModifier);
    const auto menuShown = [this] {
        return item(QStringLiteral("MenuItem"),
                    [](QQuickItem *entry) { return entry->property("text") == u"Delete"_qs; });
    };
    QTRY_VERIFY(menuShown());
    QVERIFY(!focusedRow());
    for (const int key : std::as_const(keys))
        QTest::keyClick(m_window.get(), Qt::Key(key));
    QTRY_VERIFY(!menuShown());

    QCOMPARE(m_vm->state(), IslandState::Tasks);
    QTRY_VERIFY(focusedRow());
    const QString expected = landsOn == 0 ? title : next;
    QCOMPARE(focusedRow()->property("title").toString(), expected);
    QCOMPARE(m_window->activeFocusItem(), control(focusedRow(), stop));
    QTRY_COMPARE(list()->property("count").toInt(), removed ? count - 1 : count);
    // and it stays there once the list has settled
    QTest::qWait(2 * int(TasksListState::ExitDuration.count()));
    QVERIFY(focusedRow());
    QCOMPARE(focusedRow()->property("title").toString(), expected);
    QCOMPARE(m_window->activeFocusItem(), control(focusedRow(), stop));
    if (removed && !oneProject)
        QTRY_COMPARE(m_agent->tasks.listTasks().size(), TaskCount - 1);
}

// A click outside a menu opened from the keyboard closes it; the keyboard goes back to the row,
// unless the click put it on the add field.
void TestTasksAtScale::menuClosedByAClickOutside()
{
    openTasks();
    const auto menuShown = [this] {
        return item(QStringLiteral("MenuItem"),
                    [](QQuickItem *entry) { return entry->property("text") == u"Delete"_qs; });
    };
    QQuickItem *field = item(QStringLiteral("TextField"));
    click(field);
    for (int k = 0; k < 8 && !focusedRow(); ++k)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(focusedRow());
    QQuickItem *done = m_window->activeFocusItem();

    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QTRY_VERIFY(menuShown());
    // the screen's title: nothing there takes the keyboard
    click(item(QStringLiteral("QQuickText"),
               [](QQuickItem *text) { return text->property("text") == u"Tasks"_qs; }));
    QTRY_VERIFY(!menuShown());
    QCOMPARE(m_vm->state(), IslandState::Tasks);
    QTRY_COMPARE(m_window->activeFocusItem(), done);

    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QTRY_VERIFY(menuShown());
    click(field);
    QTRY_VERIFY(!menuShown());
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::qWait(100);
    QVERIFY(field->hasActiveFocus());
}

// The calendar's day over the same store: hundreds of overdue tasks, of which only the rows in
// view are made, down to the last one.
void TestTasksAtScale::calendarDayMakesOnlyRowsInView()
{
    m_vm->open();
    m_vm->showCalendar();
    QQuickItem *dayList = nullptr;
    QTRY_VERIFY((dayList = item(QStringLiteral("ThinScrollList"))));
    const int rows = dayList->property("count").toInt();
    QVERIFY2(rows > 300, qPrintable(QString::number(rows)));
    auto itemRowsMade = [&] { return int(items(QStringLiteral("CalendarItemRow")).size()); };
    QTRY_VERIFY(itemRowsMade() > 0);
    QVERIFY(itemRowsMade() <= MostRowsMade);
    settle(); // the list has taken its place at the top
    QMetaObject::invokeMethod(dayList, "positionViewAtEnd");
    QString last;
    for (const CalendarDayRowsModel::Row &row :
         m_vm->agentIslands()->calendarModel()->dayList()->rows()) {
        if (row.kind == CalendarDayRowsModel::Kind::Item)
            last = row.title;
    }
    QTRY_VERIFY(item(QStringLiteral("CalendarItemRow"),
                     [&](QQuickItem *row) { return row->property("title") == last; }));
    QVERIFY(itemRowsMade() <= MostRowsMade);
}

QTEST_MAIN(TestTasksAtScale)
#include "tst_tasksatscale.moc"
