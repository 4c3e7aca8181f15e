// The tasks screen in the island of a 1920 × 1080 screen at twice the scale (960 × 540 points),
// driven from the keyboard alone as a user would: the wing's shortcuts hand the keyboard to the
// screen they open, Esc goes back home from a task row as from anywhere else in the island, the
// keyboard's buttons show their tooltips, a row's menu never hides its row, the list shows that
// it goes on below the island's edge, and a task added from the add row is brought into view.
// Renders go to BRIMLET_SCREENSHOT_DIR when it is set.

#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Chrome/IslandToolTipItem.h"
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
#include <algorithm>

void brimletImportQmlPlugins();

namespace {

// eight of them dated: more than the calendar's day shows without scrolling
constexpr int TaskCount = 12;
// a long list: the new task's row is far below the rows made when the screen opens
constexpr int LongTaskCount = 10000;

// A screen without a notch, as the desktop gives one at twice the scale.
NotchGeometry doubledFullHd()
{
    NotchGeometry g;
    g.screenFrame = QRectF(0, 0, 960, 540);
    return g;
}

QString classOf(const QQuickItem *item)
{
    return QString::fromLatin1(item->metaObject()->className());
}

} // namespace

class TestTasksIslandKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void wingShortcutHandsTheKeyboardToTheScreen_data();
    void wingShortcutHandsTheKeyboardToTheScreen();
    void escapeFromARowGoesHome_data();
    void escapeFromARowGoesHome();
    void keyboardShowsTheCalendarButtonsTooltips();
    void pressPutsTheTooltipAway();
    void keyboardTooltipGoesAfterAWhile();
    void rowMenuKeepsItsRowInView_data();
    void rowMenuKeepsItsRowInView();
    void datePopupKeepsToTheWindow();
    void monthKeepsTheKeyboardsDayInView();
    void weekDaysFromTheKeyboard();
    void listShowsThatItGoesOn_data();
    void listShowsThatItGoesOn();
    void addedTaskComesIntoView_data();
    void addedTaskComesIntoView();

private:
    // A fresh island over a store of `taskCount` tasks, opened on its home screen.
    void start(int taskCount);
    void openTasks();
    void settle() { QTest::qWait(450); }
    QList<QQuickItem *> items(const QString &typeName,
                              const std::function<bool(QQuickItem *)> &match = {}) const;
    QQuickItem *item(const QString &typeName,
                     const std::function<bool(QQuickItem *)> &match = {}) const;
    QQuickItem *list() const { return item(QStringLiteral("ThinScrollList")); }
    // Tabs (at most 40 times) until the keyboard is on an item `wanted` accepts.
    QQuickItem *tabTo(const std::function<bool(QQuickItem *)> &wanted);
    // Tabs until the keyboard is on the button whose tooltip is `tooltip`.
    QQuickItem *tabToButton(const QString &tooltip)
    {
        return tabTo([&](QQuickItem *focused) {
            return focused->property("tooltip").toString() == tooltip;
        });
    }
    // Whether a tooltip saying `text` shows.
    bool tooltipShown(const QString &text) const
    {
        return item(u"IslandToolTip"_qs,
                    [&](QQuickItem *tip) { return tip->property("text").toString() == text; });
    }
    // The enclosing item of `typeName` of the keyboard's item, or null.
    QQuickItem *focusedIn(const QString &typeName) const;
    bool save(const QString &name) { return saveScreenshot(m_window->grabWindow(), name); }

    FixedMotionPreference m_motion {true};
    std::unique_ptr<IslandTest::StorageSandbox> m_storage;
    std::unique_ptr<IslandTest::AgentIslandFixture> m_agent;
    std::unique_ptr<NotchViewModel> m_vm;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestTasksIslandKeyboard::initTestCase()
{
    brimletImportQmlPlugins();
}

void TestTasksIslandKeyboard::init()
{
    start(TaskCount);
}

void TestTasksIslandKeyboard::start(int taskCount)
{
    cleanup();
    MotionPreference::setShared(&m_motion);
    m_storage = std::make_unique<IslandTest::StorageSandbox>();
    m_agent = std::make_unique<IslandTest::AgentIslandFixture>([taskCount](const QString &path) {
        // dated a month ago: the calendar's day lists them as overdue
        LargeTaskStore::write(path, taskCount, QDateTime::currentDateTime().addDays(-30));
    });
    m_vm = std::make_unique<NotchViewModel>(doubledFullHd(), m_agent->services());
    m_engine = std::make_unique<QQmlEngine>();
    m_window = IslandTest::showIsland(*m_engine, m_vm.get(), QSize(960, 540));
    QVERIFY(m_window);
    m_window->setColor(QColor(40, 60, 90));
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_vm->open();
    settle();
}

void TestTasksIslandKeyboard::cleanup()
{
    m_window.reset();
    m_engine.reset();
    m_vm.reset();
    m_agent.reset();
    m_storage.reset();
    MotionPreference::setShared(nullptr);
}

QList<QQuickItem *>
TestTasksIslandKeyboard::items(const QString &typeName,
                               const std::function<bool(QQuickItem *)> &match) const
{
    return IslandTest::visibleItems(m_window->contentItem(), typeName, match);
}

QQuickItem *TestTasksIslandKeyboard::item(const QString &typeName,
                                          const std::function<bool(QQuickItem *)> &match) const
{
    const QList<QQuickItem *> found = items(typeName, match);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *TestTasksIslandKeyboard::tabTo(const std::function<bool(QQuickItem *)> &wanted)
{
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        if (QQuickItem *focused = m_window->activeFocusItem(); focused && wanted(focused))
            return focused;
    }
    return nullptr;
}

QQuickItem *TestTasksIslandKeyboard::focusedIn(const QString &typeName) const
{
    for (QQuickItem *at = m_window->activeFocusItem(); at; at = at->parentItem()) {
        if (IslandTest::isA(at, typeName))
            return at;
    }
    return nullptr;
}

void TestTasksIslandKeyboard::openTasks()
{
    m_vm->showTasks();
    QTRY_VERIFY(list());
    QTRY_COMPARE(list()->property("count").toInt(), int(m_agent->tasks.listTasks().size()));
    settle();
}

void TestTasksIslandKeyboard::wingShortcutHandsTheKeyboardToTheScreen_data()
{
    QTest::addColumn<int>("from"); // the screen the wing is on
    QTest::addColumn<QString>("shortcut"); // the wing button's tooltip
    QTest::addColumn<int>("opens");
    QTest::addColumn<QString>("view"); // the screen's view, which the keyboard lands in
    QTest::addColumn<QString>("firstControl"); // the text of the control it lands on

    const int home = int(IslandState::Listening);
    const int tasks = int(IslandState::Tasks);
    const int calendar = int(IslandState::Calendar);
    QTest::addRow("tasks from home")
        << home << u"Tasks"_qs << tasks << u"TasksIslandView"_qs << u"Hide done"_qs;
    QTest::addRow("calendar from home")
        << home << u"Calendar"_qs << calendar << u"CalendarIslandView"_qs << u""_qs;
    QTest::addRow("calendar from tasks")
        << tasks << u"Calendar"_qs << calendar << u"CalendarIslandView"_qs << u""_qs;
    QTest::addRow("tasks from the calendar")
        << calendar << u"Tasks"_qs << tasks << u"TasksIslandView"_qs << u"Hide done"_qs;
}

// Return on a wing shortcut opens its screen with the keyboard on the screen's first control,
// framed, where the next Tab would have put it.
void TestTasksIslandKeyboard::wingShortcutHandsTheKeyboardToTheScreen()
{
    QFETCH(int, from);
    QFETCH(QString, shortcut);
    QFETCH(int, opens);
    QFETCH(QString, view);
    QFETCH(QString, firstControl);

    if (IslandState(from) == IslandState::Tasks)
        openTasks();
    else if (IslandState(from) == IslandState::Calendar)
        m_vm->showCalendar();
    settle();
    QVERIFY(tabToButton(shortcut));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState(opens));

    QTRY_VERIFY(focusedIn(view));
    QQuickItem *focused = m_window->activeFocusItem();
    QVERIFY(focused->isVisible());
    auto *frame = focused->findChild<QQuickItem *>(u"keyboardFrame"_qs);
    QVERIFY(frame && frame->isVisible());
    if (!firstControl.isEmpty()) {
        QVERIFY(std::ranges::any_of(focused->findChildren<QQuickItem *>(), [&](QQuickItem *child) {
            return child->property("text").toString() == firstControl;
        }));
    }
    settle();
    QVERIFY(save(u"wing-keyboard-%1.png"_qs.arg(QString::fromLatin1(QTest::currentDataTag()))
                     .replace(u' ', u'-')));

    // and the next Tab goes on from there, not from the window's start
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(m_window->activeFocusItem() != focused);
    QVERIFY(focusedIn(view));
}

void TestTasksIslandKeyboard::escapeFromARowGoesHome_data()
{
    QTest::addColumn<bool>("oneProject"); // Home's tasks alone (rows with handles), else all
    QTest::addColumn<int>("stop"); // the row's control with the keyboard: 0 done, 1 menu
    QTest::addColumn<bool>("menuFirst"); // the row's menu opened and closed with Esc before

    QTest::addRow("done button") << false << 0 << false;
    QTest::addRow("menu button") << false << 1 << false;
    QTest::addRow("after the row's menu") << false << 1 << true;
    QTest::addRow("one project, done button") << true << 0 << false;
    QTest::addRow("one project, after the row's menu") << true << 0 << true;
}

// Esc with the keyboard on a task row goes back home as it does from the rest of the island;
// back on the tasks, a project chip chosen from the keyboard keeps the keyboard and its frame.
void TestTasksIslandKeyboard::escapeFromARowGoesHome()
{
    QFETCH(bool, oneProject);
    QFETCH(int, stop);
    QFETCH(bool, menuFirst);

    openTasks();
    const auto isChip = [](const QString &title) {
        return [title](QQuickItem *focused) {
            return IslandTest::isA(focused, u"TaskChip"_qs) && focused->property("title") == title;
        };
    };
    if (oneProject) {
        QVERIFY(tabTo(isChip(u"Home"_qs)));
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY(item(u"GestureReorderGrip"_qs));
    }
    QQuickItem *control = nullptr;
    for (int step = 0; step < 40 && !control; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QQuickItem *focused = m_window->activeFocusItem();
        if (focusedIn(u"TaskRow"_qs)
            && (focused->property("icon") == u"ellipsis"_qs) == (stop == 1))
            control = focused;
    }
    QVERIFY(control);
    if (menuFirst) {
        QTest::keyClick(m_window.get(), Qt::Key_Menu);
        QTRY_VERIFY(item(u"MenuItem"_qs));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!item(u"MenuItem"_qs));
        QCOMPARE(m_vm->state(), IslandState::Tasks);
        QTRY_COMPARE(m_window->activeFocusItem(), control);
    }

    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(m_vm->state(), IslandState::Listening);

    // back to the tasks: a chip chosen with Return keeps the keyboard, framed
    settle();
    QVERIFY(tabToButton(u"Tasks"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(m_vm->state(), IslandState::Tasks);
    QTRY_VERIFY(focusedIn(u"TasksIslandView"_qs));
    QQuickItem *chip = tabTo(isChip(u"Work"_qs));
    QVERIFY(chip);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    QTRY_VERIFY(!model->showsAllProjects());
    QTRY_VERIFY(item(u"GestureReorderGrip"_qs));
    QTest::qWait(100);
    QQuickItem *focused = m_window->activeFocusItem();
    QVERIFY(focused && isChip(u"Work"_qs)(focused));
    auto *frame = focused->findChild<QQuickItem *>(u"keyboardFrame"_qs);
    QVERIFY(frame && frame->isVisible());
}

// The add row's calendar button and the wing's calendar shortcut show their tooltips while the
// keyboard is on them, as they do under the pointer.
void TestTasksIslandKeyboard::keyboardShowsTheCalendarButtonsTooltips()
{
    openTasks();
    for (const QString &tooltip : {u"Set due date"_qs, u"Calendar"_qs}) {
        QVERIFY2(tabToButton(tooltip), qPrintable(tooltip));
        QTRY_VERIFY2(tooltipShown(tooltip), qPrintable(tooltip));
        QVERIFY(save(u"tooltip-keyboard-%1.png"_qs.arg(tooltip).replace(u' ', u'-')));
    }
    // pressed, the add row's button keeps the keyboard and its tooltip says what it does now
    QVERIFY(tabToButton(u"Set due date"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(tooltipShown(u"Clear due date"_qs));
}

// A press puts the button's tooltip away, so it hides nothing the press changed (the calendar's
// Previous sets the day shown beside it); it is back when the keyboard comes to the button again.
void TestTasksIslandKeyboard::pressPutsTheTooltipAway()
{
    m_vm->showCalendar();
    settle();
    const QString previous = u"Previous"_qs;
    QVERIFY(tabToButton(previous));
    QTRY_VERIFY(tooltipShown(previous));
    CalendarIslandModel *calendar = m_vm->agentIslands()->calendarModel();
    const QDate shownDay = calendar->anchorDate().date();
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(calendar->anchorDate().date(), shownDay.addDays(-1));
    QTRY_VERIFY(!tooltipShown(previous));
    QTest::qWait(800); // past the tooltip's delay
    QVERIFY(!tooltipShown(previous));

    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(tabToButton(previous));
    QTRY_VERIFY(tooltipShown(previous));
}

// A tooltip shown for the keyboard alone goes after a while, the keyboard staying where it is (the
// calendar's Previous lands the keyboard on the screen, and its tooltip lies over the day shown);
// the pointer coming to the button shows it again, for as long as the pointer stays.
void TestTasksIslandKeyboard::keyboardTooltipGoesAfterAWhile()
{
    m_vm->showCalendar();
    settle();
    const QString text = u"Previous"_qs;
    QQuickItem *previous = tabToButton(text);
    QVERIFY(previous);
    QTRY_VERIFY(tooltipShown(text));
    QTRY_VERIFY_WITH_TIMEOUT(!tooltipShown(text), IslandToolTipItem::KeyboardShowMs + 1500);
    QCOMPARE(m_window->activeFocusItem(), previous);

    QTest::mouseMove(
        m_window.get(),
        previous->mapToScene(QPointF(previous->width() / 2, previous->height() / 2)).toPoint());
    QTRY_VERIFY(tooltipShown(text));
    QTest::qWait(IslandToolTipItem::KeyboardShowMs + 500);
    QVERIFY(tooltipShown(text));
}

void TestTasksIslandKeyboard::rowMenuKeepsItsRowInView_data()
{
    QTest::addColumn<bool>("lastShown"); // the last row wholly in view, else the first row
    QTest::addRow("first row") << false;
    QTest::addRow("last row in view") << true;
}

// A row's menu opens below its row, or above it when there is no room below, inside the island:
// never over the row it acts on.
void TestTasksIslandKeyboard::rowMenuKeepsItsRowInView()
{
    QFETCH(bool, lastShown);
    openTasks();
    const QRectF listRect = list()->mapRectToScene(QRectF(0, 0, list()->width(), list()->height()));
    QQuickItem *row = nullptr;
    for (QQuickItem *candidate : items(u"TaskRow"_qs)) {
        const QRectF r
            = candidate->mapRectToScene(QRectF(0, 0, candidate->width(), candidate->height()));
        if (!listRect.contains(r))
            continue;
        if (!row
            || (lastShown ? r.top() > row->mapToScene({0, 0}).y()
                          : r.top() < row->mapToScene({0, 0}).y()))
            row = candidate;
    }
    QVERIFY(row);
    QQuickItem *ellipsis = item(u"IslandIconButton"_qs, [&](QQuickItem *button) {
        return button->property("icon") == u"ellipsis"_qs && row->isAncestorOf(button);
    });
    QVERIFY(ellipsis);
    ellipsis->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_window.get(), Qt::Key_Menu);
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = item(u"MenuItem"_qs)));
    settle();
    QVERIFY(save(u"row-menu-%1.png"_qs.arg(lastShown ? u"last"_qs : u"first"_qs)));

    // the menu's plate: the menu item's list's parent
    QQuickItem *plate = entry;
    while (plate->parentItem() && !classOf(plate->parentItem()).startsWith(u"QQuickOverlay")
           && plate->parentItem() != m_window->contentItem())
        plate = plate->parentItem();
    const QRectF menuRect = plate->mapRectToScene(QRectF(0, 0, plate->width(), plate->height()));
    const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    QVERIFY2(!menuRect.intersects(rowRect),
             qPrintable(u"menu %1,%2 %3×%4 over row %5..%6"_qs.arg(menuRect.x())
                            .arg(menuRect.y())
                            .arg(menuRect.width())
                            .arg(menuRect.height())
                            .arg(rowRect.top())
                            .arg(rowRect.bottom())));
    const QSizeF island = m_vm->layoutSize();
    const QRectF islandRect((960 - island.width()) / 2, 0, island.width(), island.height());
    QVERIFY(islandRect.contains(menuRect));
    // every entry is still reached from the keyboard (a menu taller than its room scrolls)
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(m_window.get(), Qt::Key_Down);
    QQuickItem *deleteEntry
        = item(u"MenuItem"_qs, [](QQuickItem *e) { return e->property("text") == u"Delete"_qs; });
    QVERIFY(deleteEntry);
    QTRY_VERIFY(deleteEntry->property("highlighted").toBool());
    QTRY_VERIFY(menuRect.contains(
        deleteEntry->mapRectToScene(QRectF(0, 0, deleteEntry->width(), deleteEntry->height()))));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!item(u"MenuItem"_qs));
}

// The add row's date popup, opened from the keyboard in a window shorter than the island, keeps
// to the window and scrolls: the hour and minute below the month are reached and shown.
void TestTasksIslandKeyboard::datePopupKeepsToTheWindow()
{
    openTasks();
    constexpr int WindowHeight = 270;
    m_window->resize(960, WindowHeight);
    settle();
    QQuickItem *picker
        = tabTo([](QQuickItem *focused) { return focused->objectName() == u"duePicker"_qs; });
    QVERIFY(picker);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    auto *popup = picker->property("popup").value<QObject *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    const auto popupRect = [&] {
        return picker->mapRectToScene(
            QRectF(popup->property("x").toReal(), popup->property("y").toReal(),
                   popup->property("width").toReal(), popup->property("height").toReal()));
    };
    QVERIFY(popupRect().bottom() <= WindowHeight);
    QVERIFY(popup->property("height").toReal() < popup->property("implicitHeight").toReal());

    // Tab to the minute, the last of the popup's controls
    QQuickItem *minute = nullptr;
    for (int step = 0; step < 8 && !minute; ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        const QList<QQuickItem *> boxes = items(u"DueTimeSpinBox"_qs);
        if (boxes.size() == 2 && boxes.last()->isAncestorOf(m_window->activeFocusItem()))
            minute = boxes.last();
    }
    QVERIFY(minute);
    QTRY_VERIFY(popupRect().contains(
        minute->mapRectToScene(QRectF(0, 0, minute->width(), minute->height()))));
    settle();
    QVERIFY(save(u"tasks-doubled-date-popup-minute.png"_qs));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("opened").toBool());
    QTRY_COMPARE(m_window->activeFocusItem(), picker);
}

// The calendar's month in a window shorter than the island: the keyboard's day moved on into
// the next month (its weeks made anew, with the empty state under them) is shown whole.
void TestTasksIslandKeyboard::monthKeepsTheKeyboardsDayInView()
{
    m_vm->agentIslands()->calendarModel()->setScope(CalendarIslandModel::Scope::Month);
    m_vm->showCalendar();
    constexpr int WindowHeight = 270;
    m_window->resize(960, WindowHeight);
    settle();
    QQuickItem *grid = nullptr;
    QTRY_VERIFY((grid = item(u"QQuickFocusScope"_qs, [](QQuickItem *scope) {
                     return scope->objectName() == u"monthGrid"_qs;
                 })));
    QVERIFY(tabTo([&](QQuickItem *focused) { return grid->isAncestorOf(focused); }));
    QQuickItem *weeks = grid->parentItem();
    while (weeks && !IslandTest::isA(weeks, u"ThinScrollChrome"_qs))
        weeks = weeks->parentItem();
    QVERIFY(weeks);
    const auto shown = [&] {
        QQuickItem *cell = m_window->activeFocusItem();
        const QRectF area = weeks->mapRectToScene(QRectF(0, 0, weeks->width(), weeks->height()))
                                .intersected(QRectF(0, 0, 960, WindowHeight));
        return grid->isAncestorOf(cell)
            && area.contains(cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height())));
    };
    for (int week = 0; week < 6; ++week) {
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTRY_VERIFY2(shown(), qPrintable(u"after %1 weeks down"_qs.arg(week + 1)));
    }
    settle();
    QVERIFY(shown());
    QVERIFY(save(u"calendar-month-doubled-keyboard-next-month.png"_qs));
}

// The week's days are rows for the keyboard too: Down and Up go from day to day, and stay at the
// week's ends.
void TestTasksIslandKeyboard::weekDaysFromTheKeyboard()
{
    m_vm->agentIslands()->calendarModel()->setScope(CalendarIslandModel::Scope::Week);
    m_vm->showCalendar();
    settle();
    const auto dayOf = [](QQuickItem *item) {
        const QString date
            = item ? item->property("modelData").toMap().value(u"date"_qs).toString() : QString();
        return QDateTime::fromString(date, Qt::ISODateWithMs).date();
    };
    QQuickItem *first = tabTo([&](QQuickItem *focused) { return dayOf(focused).isValid(); });
    QVERIFY(first);
    const QDate monday = dayOf(first);
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(dayOf(m_window->activeFocusItem()), monday.addDays(1));
    for (int k = 0; k < 8; ++k)
        QTest::keyClick(m_window.get(), Qt::Key_Down);
    QCOMPARE(dayOf(m_window->activeFocusItem()), monday.addDays(6));
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QCOMPARE(dayOf(m_window->activeFocusItem()), monday.addDays(5));
}

void TestTasksIslandKeyboard::listShowsThatItGoesOn_data()
{
    // -1: the tasks, else the calendar's scope (its day lists the overdue tasks)
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("windowHeight"); // 0: the window holds the whole island
    const int day = int(CalendarIslandModel::Scope::Day);
    const int month = int(CalendarIslandModel::Scope::Month);
    QTest::addRow("tasks") << -1 << 0;
    QTest::addRow("calendar day") << day << 0;
    // a window shorter than the island cuts the list at its own edge: the fade goes there
    QTest::addRow("tasks, cut by the window") << -1 << 270;
    QTest::addRow("calendar week, cut by the window")
        << int(CalendarIslandModel::Scope::Week) << 270;
    QTest::addRow("calendar month, cut by the window") << month << 270;
}

// Rows cut at the island's lower edge fade out while the list goes on below; at its end the
// last row shows whole, unfaded.
void TestTasksIslandKeyboard::listShowsThatItGoesOn()
{
    QFETCH(int, scope);
    QFETCH(int, windowHeight);
    if (scope >= 0) {
        m_vm->agentIslands()->calendarModel()->setScope(CalendarIslandModel::Scope(scope));
        m_vm->showCalendar();
    } else {
        openTasks();
    }
    if (windowHeight > 0)
        m_window->resize(960, windowHeight);
    settle();
    const QString name = QString::fromLatin1(QTest::currentDataTag())
                             .replace(u", "_qs, u"-"_qs)
                             .replace(u' ', u'-');
    QVERIFY(save(name + u"-doubled-more-below.png"_qs));
    QQuickItem *fade = item(u"ListMoreFade"_qs);
    QVERIFY(fade);
    QQuickItem *scroller = fade->parentItem();
    const QRectF listRect
        = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    const QRectF fadeRect = fade->mapRectToScene(QRectF(0, 0, fade->width(), fade->height()));
    QVERIFY(fade->isVisible());
    QCOMPARE(fadeRect.bottom(),
             windowHeight > 0 ? std::min(listRect.bottom(), qreal(windowHeight))
                              : listRect.bottom());
    QCOMPARE(fadeRect.width(), listRect.width());
    if (windowHeight > 0 && scope == int(CalendarIslandModel::Scope::Week)) {
        // the week's days keep to the window: Tab to Sunday scrolls it into sight
        QVERIFY(listRect.bottom() <= windowHeight);
        QList<QQuickItem *> days = items(
            u"IslandButton"_qs, [&](QQuickItem *day) { return scroller->isAncestorOf(day); });
        QCOMPARE(days.size(), 7);
        QVERIFY(tabTo([&](QQuickItem *focused) { return focused == days.constLast(); }));
        QTRY_VERIFY(QRectF(0, 0, 960, windowHeight)
                        .contains(days.constLast()->mapRectToScene(
                            QRectF(0, 0, days.constLast()->width(), days.constLast()->height()))));
        settle();
        QVERIFY(save(name + u"-doubled-last-row.png"_qs));
        return;
    }
    if (windowHeight > 0 && scope >= 0)
        return;
    if (windowHeight > 0) {
        // the tasks keep to the window: Tab to the last row scrolls that row into sight
        QVERIFY(listRect.bottom() <= windowHeight);
        // a row the keyboard brings up from below the fold sits on the list's lower edge: the
        // fade steps aside while the keyboard is there, though more rows follow
        const QString fourth = m_vm->agentIslands()->tasksModel()->openRows().at(3).title;
        QVERIFY(tabTo([&](QQuickItem *) {
            const QQuickItem *row = focusedIn(u"TaskRow"_qs);
            return row && row->property("title") == fourth;
        }));
        QTRY_VERIFY(!fade->isVisible());
        QVERIFY(fade->property("more").toBool());
        QVERIFY(save(name + u"-doubled-keyboard-row.png"_qs));
        const QString last = m_vm->agentIslands()->tasksModel()->openRows().constLast().title;
        QVERIFY(tabTo([&](QQuickItem *) {
            const QQuickItem *row = focusedIn(u"TaskRow"_qs);
            return row && row->property("title") == last;
        }));
        QQuickItem *done = m_window->activeFocusItem();
        QTRY_VERIFY(
            QRectF(0, 0, 960, windowHeight)
                .contains(done->mapRectToScene(QRectF(0, 0, done->width(), done->height()))));
        settle();
        QVERIFY(save(name + u"-doubled-last-row.png"_qs));
        return;
    }

    QMetaObject::invokeMethod(scroller, "positionViewAtEnd");
    QTRY_VERIFY(!fade->isVisible());
    QVERIFY(save(name + u"-doubled-at-the-end.png"_qs));
    QMetaObject::invokeMethod(scroller, "positionViewAtBeginning");
    QTRY_VERIFY(fade->isVisible());
}

void TestTasksIslandKeyboard::addedTaskComesIntoView_data()
{
    QTest::addColumn<QString>("project"); // the chip chosen first, "All" for every task
    QTest::addColumn<int>("windowHeight"); // 0: the window holds the whole island
    QTest::addColumn<bool>("doneRows"); // done tasks listed after the open ones
    QTest::addRow("one project") << u"Home"_qs << 0 << false;
    QTest::addRow("every task") << u"All"_qs << 0 << false;
    QTest::addRow("one project, cut by the window") << u"Home"_qs << 270 << false;
    QTest::addRow("done rows below") << u"Home"_qs << 0 << true;
}

// Among 10,000 tasks, a task typed into the add row and added with Return lands at the end of
// its project, far below the rows in view: its row is brought into the list's visible part
// (and stays there once the list has settled), clear of the fade that says done rows follow,
// while the keyboard stays in the add field, so the next task is typed at once.
void TestTasksIslandKeyboard::addedTaskComesIntoView()
{
    QFETCH(QString, project);
    QFETCH(int, windowHeight);
    QFETCH(bool, doneRows);
    start(LongTaskCount);
    if (doneRows) {
        const QList<AgentTask> open = m_agent->tasks.listTasks();
        for (int k = 0; k < 6; ++k)
            QVERIFY(m_agent->tasks.setTaskStatus(open.at(k).id, AgentTaskStatus::Done));
    }
    openTasks();
    if (windowHeight > 0)
        m_window->resize(960, windowHeight);
    QVERIFY(tabTo([&](QQuickItem *focused) {
        return IslandTest::isA(focused, u"TaskChip"_qs) && focused->property("title") == project;
    }));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    TasksIslandModel *model = m_vm->agentIslands()->tasksModel();
    QTRY_COMPARE(model->showsAllProjects(), project == u"All"_qs);
    settle();
    QQuickItem *field
        = tabTo([](QQuickItem *focused) { return focused->objectName() == u"addField"_qs; });
    QVERIFY(field);

    const auto rowOf = [this](const QString &title) {
        return item(u"TaskRow"_qs,
                    [&](QQuickItem *row) { return row->property("title") == title; });
    };
    // the row lies whole inside the part of the list the window shows, above the fade
    QQuickItem *fade = nullptr;
    for (QQuickItem *child : list()->childItems()) {
        if (IslandTest::isA(child, u"ListMoreFade"_qs))
            fade = child;
    }
    QVERIFY(fade);
    const auto shown = [&](const QString &title) {
        QQuickItem *row = rowOf(title);
        if (!row)
            return false;
        QRectF area = list()
                          ->mapRectToScene(QRectF(0, 0, list()->width(), list()->height()))
                          .intersected(QRectF(QPointF(0, 0), m_window->size()));
        if (fade->isVisible())
            area.setBottom(fade->mapToScene(QPointF(0, 0)).y());
        return area.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height())));
    };
    const int before = list()->property("count").toInt();
    const QStringList titles = {u"Water the plants"_qs, u"Call the plumber"_qs};
    for (const QString &title : titles) {
        QVERIFY(!rowOf(title));
        for (const QChar letter : title)
            QTest::keyClick(m_window.get(), letter.toLatin1());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY2(shown(title), qPrintable(title));
        QVERIFY(field->hasActiveFocus());
        QVERIFY(model->draftTitle().isEmpty());
    }
    QCOMPARE(list()->property("count").toInt(), before + int(titles.size()));
    settle();
    QVERIFY(shown(titles.constLast()));
    QVERIFY(field->hasActiveFocus());
    QVERIFY(save(u"tasks-doubled-added-%1.png"_qs.arg(QString::fromLatin1(QTest::currentDataTag())
                                                          .replace(u", "_qs, u"-"_qs)
                                                          .replace(u' ', u'-'))));
}

QTEST_MAIN(TestTasksIslandKeyboard)
#include "tst_tasksislandkeyboard.moc"
