// The tasks and calendar screens and the home's today list drawn for real over a task store
// filled for each case (empty, typical, crowded). The renders go to BRIMLET_SCREENSHOT_DIR when it
// is set; the checks look at what a user would notice: the screen loads without a QML error, its
// rows are there, and the picture is not blank.

#include "../AgentTestSupport.h"
#include "Agent/Dates/LocalCalendar.h"
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/HomeUpcomingModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Chrome/IslandStyle.h"
#include "Chrome/ListTabChain.h"
#include "LargeTaskStore.h"
#include "Screenshot.h"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

void brimletImportQmlPlugins();

using namespace AgentTest;

namespace {

enum class Fill { Empty, Typical, Crowded };

// An agent screen's window: the engine, the window and the screen it shows.
struct ScreenWindow
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
};

// Makes `source` (a QML item with a required `model`) for `model` and shows it at `rect` in a
// window 520 points wide and `height` tall; null (the reason logged) when it cannot be made.
QQuickItem *show(ScreenWindow &view, const QByteArray &source, QObject *model, int height,
                 const QRectF &rect)
{
    view.engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&view.engine);
    component.setData(source, QUrl());
    view.object.reset(
        component.createWithInitialProperties({{u"model"_qs, QVariant::fromValue(model)}}));
    auto *screen = qobject_cast<QQuickItem *>(view.object.get());
    if (!screen) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    view.window.setColor(QColor(12, 12, 14));
    view.window.resize(520, height);
    screen->setParentItem(view.window.contentItem());
    screen->setPosition(rect.topLeft());
    screen->setSize(rect.size());
    view.window.show();
    return screen;
}

// A store's tasks screen on 2 March 2026 in a window of its own, the island's dark behind; the
// store is empty unless `prepareStore` writes it first.
struct TasksScreen
{
    explicit TasksScreen(const std::function<void(const QString &)> &prepareStore = {})
        : f(prepareStore)
    {
        f.clock.setNow(local(u"2026-03-02T12:00:00"_qs));
        model = std::make_unique<TasksIslandModel>(f.store.get(), f.reminders.get());
        model->setCalendar(calendar(QLocale(QLocale::English, QLocale::UnitedStates)));
        model->reload();
        screen = show(view, "import QtQuick\nimport Brimlet.Agent.Views\nTasksIslandView { }\n",
                      model.get(), 600, QRectF(14, 14, 492, 572));
    }

    // the store filled with `count` tasks, dated February 2026
    static std::function<void(const QString &)> filledWith(int count)
    {
        return [count](const QString &path) {
            LargeTaskStore::write(path, count, local(u"2026-02-01T09:00:00"_qs));
        };
    }
    // the window made the active one, for the keyboard
    bool activate()
    {
        view.window.requestActivate();
        return QTest::qWaitForWindowActive(&view.window);
    }
    QQuickItem *list() const { return screen->findChild<QQuickItem *>(u"tasksList"_qs); }
    // the row (the list's delegate) holding the keyboard, or null
    QQuickItem *focusedRow() const
    {
        const auto *content = list()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *item = view.window.activeFocusItem(); item; item = item->parentItem()) {
            if (item->parentItem() == content)
                return item;
        }
        return nullptr;
    }
    bool inView(QQuickItem *row) const
    {
        const QRectF shown
            = list()->mapRectFromItem(row, QRectF(0, 0, row->width(), row->height()));
        return shown.top() >= 0 && shown.bottom() <= list()->height();
    }
    // The keyboard from the add field into the list's first row in view; false when it does not
    // get there.
    bool tabIntoList()
    {
        auto *field = screen->findChild<QQuickItem *>(u"addField"_qs);
        if (!field)
            return false;
        field->forceActiveFocus(Qt::TabFocusReason);
        for (int k = 0; k < 8 && !focusedRow(); ++k)
            QTest::keyClick(&view.window, Qt::Key_Tab);
        return focusedRow() != nullptr;
    }

    Fixture f;
    std::unique_ptr<TasksIslandModel> model;
    ScreenWindow view;
    QQuickItem *screen = nullptr;
};

// The calendar's month on 2 March 2026 (British weeks) in a window of its own, `height`
// points tall, the screen `margin` points shorter.
struct MonthScreen
{
    MonthScreen(int height, int margin)
    {
        f.clock.setNow(local(u"2026-03-02T12:00:00"_qs));
        model = std::make_unique<CalendarIslandModel>(
            f.store.get(), calendar(QLocale(QLocale::English, QLocale::UnitedKingdom)));
        model->setScope(CalendarIslandModel::Scope::Month);
        QCoreApplication::processEvents();
        screen = show(view, "import QtQuick\nimport Brimlet.Agent.Views\nCalendarIslandView { }\n",
                      model.get(), height, QRectF(0, 0, 492, double(height - margin)));
    }

    Fixture f;
    std::unique_ptr<CalendarIslandModel> model;
    ScreenWindow view;
    QQuickItem *screen = nullptr;
};

void fillStore(Fixture &f, Fill fill)
{
    if (fill == Fill::Empty)
        return;
    const AgentTask call = f.addTask(u"Call the plumber about the kitchen sink"_qs,
                                     local(u"2026-03-02T15:30:00"_qs));
    f.addReminder(call, *call.dueAt);
    f.addTask(u"Buy oat milk"_qs, std::nullopt, u"Shopping"_qs);
    f.addTask(u"Quarterly report draft"_qs, local(u"2026-03-04T09:00:00"_qs), u"Work"_qs);
    f.addTask(u"Pay the electricity bill"_qs, local(u"2026-02-27T12:00:00"_qs));
    const AgentTask done = f.addTask(u"Book dentist appointment"_qs);
    f.store->setTaskStatus(done.id, AgentTaskStatus::Done);
    if (fill == Fill::Typical)
        return;
    f.addTask(u"A very long title that goes on and on about everything that has to happen before "
              "the trip, from the passports to the plants and the neighbour's spare key"_qs,
              local(u"2026-03-02T18:00:00"_qs));
    for (int k = 0; k < 40; ++k) {
        f.addTask(u"Errand %1"_qs.arg(k + 1),
                  local(u"2026-03-02T08:00:00"_qs).addDays(k % 20).addSecs(k * 1800),
                  k % 3 == 0 ? u"Work"_qs : u"Home"_qs);
    }
    f.addTask(u"Long ago"_qs, local(u"1999-01-01T09:00:00"_qs));
    f.addTask(u"Far ahead"_qs, local(u"2199-12-31T09:00:00"_qs));
}

} // namespace

class TestAgentIslandRenders : public QObject
{
    Q_OBJECT

private:
    // Draws `source` (a QML item with a required `model`) at the island's size.
    QImage render(const QByteArray &source, QObject *model, const QString &name, int height = 540)
    {
        ScreenWindow view;
        if (!show(view, source, model, height, QRectF(14, 14, 492, height - 28)))
            return {};
        QTest::qWait(150);
        const QImage image = view.window.grabWindow();
        saveScreenshot(image, name + u".png"_qs);
        return image;
    }

    static bool hasContent(const QImage &image)
    {
        // something lighter than the background in the upper part, where the header sits
        for (int y = 10; y < 60; ++y) {
            for (int x = 10; x < image.width() - 10; ++x) {
                if (qGray(image.pixel(x, y)) > 120)
                    return true;
            }
        }
        return false;
    }

    // The day (ISO date) of the month grid's cell holding the keyboard; empty when the keyboard is
    // not in `grid`.
    static QString focusedDay(QQuickWindow &window, QQuickItem *grid, const QString &key)
    {
        QQuickItem *focused = window.activeFocusItem();
        if (!focused || !grid->isAncestorOf(focused))
            return {};
        return focused->property("modelData").toMap().value(key).toString();
    }

    // Tabs (at most `stops` times) until the keyboard is in `grid`.
    static bool tabInto(QQuickWindow &window, QQuickItem *grid, int stops)
    {
        for (int k = 0; k < stops && !grid->isAncestorOf(window.activeFocusItem()); ++k)
            QTest::keyClick(&window, Qt::Key_Tab);
        return grid->isAncestorOf(window.activeFocusItem());
    }

private Q_SLOTS:
    void initTestCase() { brimletImportQmlPlugins(); }

    void screens_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<int>("scope"); // -1: the tasks screen
        for (const auto &[fill, name] :
             {std::pair {Fill::Empty, "empty"}, std::pair {Fill::Typical, "typical"},
              std::pair {Fill::Crowded, "crowded"}}) {
            QTest::addRow("tasks-%s", name) << fill << -1;
            QTest::addRow("calendar-day-%s", name) << fill << int(CalendarIslandModel::Scope::Day);
            QTest::addRow("calendar-week-%s", name)
                << fill << int(CalendarIslandModel::Scope::Week);
            QTest::addRow("calendar-month-%s", name)
                << fill << int(CalendarIslandModel::Scope::Month);
            QTest::addRow("home-today-%s", name) << fill << 99;
        }
    }
    void screens()
    {
        QFETCH(Fill, fill);
        QFETCH(int, scope);
        Fixture f;
        f.clock.setNow(local(u"2026-03-02T12:00:00"_qs));
        fillStore(f, fill);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const AgentCalendar cal = calendar(QLocale(QLocale::English, QLocale::UnitedStates));

        QImage image;
        if (scope == -1) {
            TasksIslandModel model(f.store.get(), f.reminders.get());
            model.setCalendar(cal);
            model.reload();
            image = render("import QtQuick\nimport Brimlet.Agent.Views\n"
                           "TasksIslandView { }\n",
                           &model, name);
            QCOMPARE(model.isEmpty(), fill == Fill::Empty);
        } else if (scope == 99) {
            HomeUpcomingModel model(f.store.get(), cal);
            image = render("import QtQuick\nimport Brimlet.Agent.Views\n"
                           "HomeUpcomingStrip { }\n",
                           &model, name, 260);
            // typical: the late bill, the call this afternoon and the undated milk
            QCOMPARE(model.count(),
                     fill == Fill::Empty         ? 0
                         : fill == Fill::Typical ? 3
                                                 : HomeUpcomingModel::Limit);
            if (fill == Fill::Empty) {
                QVERIFY(!image.isNull() && !hasContent(image)); // nothing at all
                return;
            }
        } else {
            CalendarIslandModel model(f.store.get(), cal);
            model.setScope(CalendarIslandModel::Scope(scope));
            QCoreApplication::processEvents();
            image = render("import QtQuick\nimport Brimlet.Agent.Views\n"
                           "CalendarIslandView { }\n",
                           &model, name);
            QCOMPARE(model.isEmpty(), fill == Fill::Empty);
        }
        QVERIFY(!image.isNull());
        QVERIFY(hasContent(image));
    }

    // With no tasks the screen is short; the add row's date popup would reach past the island's
    // lower edge, so the screen asks for the room while the popup is open and gives it back after.
    void shortTasksScreenMakesRoomForTheDatePopup()
    {
        TasksScreen tasks;
        QQuickItem *screen = tasks.screen;
        QVERIFY(screen);
        QVERIFY(QTest::qWaitForWindowExposed(&tasks.view.window));

        auto *picker = screen->findChild<QQuickItem *>(u"duePicker"_qs);
        QVERIFY(picker);
        const qreal closedHeight = screen->implicitHeight();
        QVERIFY(QMetaObject::invokeMethod(picker, "clicked"));
        auto *popup = picker->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        const qreal pickerBottom = picker->mapToItem(screen, QPointF(0, picker->height())).y();
        const qreal popupBottom = pickerBottom + popup->property("y").toReal() - picker->height()
            + popup->property("height").toReal();
        QVERIFY(popupBottom > closedHeight); // the case this is about
        QTRY_VERIFY(screen->implicitHeight() >= popupBottom);

        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        QTRY_COMPARE(screen->implicitHeight(), closedHeight);
    }

    // The add row's date popup from the keyboard, in the island's look: Return on the picker
    // opens it and takes the picker's tooltip away (the popup would cover it), the hour and
    // minute fields are dark with room for their digits and step with the arrow keys, and Esc
    // closes it and gives the keyboard back to the picker.
    void datePopupFromTheKeyboard()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/Brimlet/"_qs));
        TasksScreen tasks;
        QQuickItem *screen = tasks.screen;
        QVERIFY(screen);
        QQuickWindow &window = tasks.view.window;
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // a tooltip shows in the window's popup layer, wherever it was made
        const auto shownTip = [&window] {
            std::function<bool(QQuickItem *)> walk = [&walk](QQuickItem *item) {
                if (item->inherits("IslandToolTipItem") && item->isVisible())
                    return true;
                const auto children = item->childItems();
                return std::any_of(children.begin(), children.end(), walk);
            };
            return walk(window.contentItem());
        };

        auto *picker = screen->findChild<QQuickItem *>(u"duePicker"_qs);
        QVERIFY(picker);
        picker->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(shownTip());
        QTest::keyClick(&window, Qt::Key_Return);
        auto *popup = picker->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        QTRY_VERIFY(!shownTip());
        QTest::qWait(700); // longer than a tooltip's delay
        QVERIFY(!shownTip());

        QList<QQuickItem *> fields;
        for (QQuickItem *item : popup->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickSpinBox"))
                fields.append(item);
        }
        QCOMPARE(fields.size(), 2);
        const QImage image = window.grabWindow();
        saveScreenshot(image, u"tasks-date-popup.png"_qs);
        for (QQuickItem *field : std::as_const(fields)) {
            const QPointF inside
                = field->mapToScene(QPointF(3, field->height() / 2)) * window.devicePixelRatio();
            QVERIFY2(qGray(image.pixel(inside.toPoint())) < 90,
                     qPrintable(QColor(image.pixel(inside.toPoint())).name()));
            auto *digits = field->property("contentItem").value<QQuickItem *>();
            QVERIFY(digits);
            QVERIFY(digits->width() >= digits->implicitWidth());
        }
        const int hour = picker->property("value").toDateTime().time().hour();
        fields.first()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_Up);
        QCOMPARE(picker->property("value").toDateTime().time().hour(), (hour + 1) % 24);

        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QTRY_COMPARE(window.activeFocusItem(), picker);
    }

    // Tab goes through every task in order, the rows the list has not made yet too: from the
    // first row in view, row by row (its done button, then its menu) past the made rows, each
    // row scrolled into view as the keyboard reaches it; Shift+Tab walks back the same way and
    // out of the list at its first row. At 10,000 tasks.
    void tabWalksEveryTask()
    {
        TasksScreen tasks(TasksScreen::filledWith(10000));
        QVERIFY(tasks.screen);
        QVERIFY(tasks.activate());
        QQuickWindow &window = tasks.view.window;
        QQuickItem *list = tasks.list();
        QVERIFY(list);
        auto *content = list->property("contentItem").value<QQuickItem *>();
        QTRY_VERIFY(list->property("count").toInt() == 10000);
        int made = 0;
        for (QQuickItem *child : content->childItems())
            made += child->isVisible() ? 1 : 0;
        QVERIFY(made > 0);
        const int rows = made + 3;

        QVERIFY(tasks.tabIntoList());
        for (int index = 0; index < rows; ++index) {
            for (int control = 0; control < 2; ++control) {
                if (index > 0 || control > 0)
                    QTest::keyClick(&window, Qt::Key_Tab);
                QQuickItem *row = tasks.focusedRow();
                QVERIFY2(row, qPrintable(u"row %1"_qs.arg(index)));
                QCOMPARE(row->property("index").toInt(), index);
                QVERIFY2(tasks.inView(row), qPrintable(u"row %1"_qs.arg(index)));
            }
        }
        QVERIFY(list->property("contentY").toReal() > 0);

        for (int index = rows - 1; index >= 0; --index) {
            for (int control = 0; control < 2; ++control) {
                if (index < rows - 1 || control > 0)
                    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
                QQuickItem *row = tasks.focusedRow();
                QVERIFY2(row, qPrintable(u"row %1"_qs.arg(index)));
                QCOMPARE(row->property("index").toInt(), index);
                QVERIFY2(tasks.inView(row), qPrintable(u"row %1"_qs.arg(index)));
            }
        }
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(window.activeFocusItem());
        QVERIFY(!list->isAncestorOf(window.activeFocusItem()));
    }

    // One project's open tasks are put in a new order from the keyboard too: Alt+Down and
    // Alt+Up move the row the keyboard is in (the keyboard going with it), saved at once, and
    // stop at the ends.
    void reorderFromTheKeyboard()
    {
        TasksScreen tasks(TasksScreen::filledWith(12));
        QVERIFY(tasks.screen);
        QVERIFY(tasks.activate());
        QQuickWindow &window = tasks.view.window;
        TasksIslandModel &model = *tasks.model;
        model.setSelectedProjectIdText(model.openRows().first().projectId);
        QTRY_VERIFY(!model.showsAllProjects());
        const auto order = [&] {
            QStringList titles;
            for (const TaskRowsModel::Row &row : model.openRows())
                titles.append(row.title);
            return titles;
        };
        QTRY_VERIFY(order().size() < 12);
        const QStringList before = order();
        const int n = int(before.size());
        QVERIFY(n >= 3);
        QVERIFY(tasks.tabIntoList());
        QCOMPARE(tasks.focusedRow()->property("title").toString(), before.at(0));

        // the control the keyboard is on keeps it, and its frame, as its row moves
        QQuickItem *control = window.activeFocusItem();
        const auto framed = [&] {
            auto *frame = control->findChild<QQuickItem *>(u"keyboardFrame"_qs);
            return window.activeFocusItem() == control && frame && frame->isVisible();
        };
        QVERIFY(framed());
        QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
        QStringList swapped = before;
        swapped.swapItemsAt(0, 1);
        QTRY_COMPARE(order(), swapped);
        QVERIFY(framed());
        QVERIFY(tasks.focusedRow());
        QCOMPARE(tasks.focusedRow()->property("title").toString(), before.at(0));
        QCOMPARE(tasks.focusedRow()->property("index").toInt(), 1);
        for (int k = 0; k < n; ++k) // past the end
            QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
        QStringList last = before.mid(1);
        last.append(before.at(0));
        QTRY_COMPARE(order(), last);
        QCOMPARE(tasks.focusedRow()->property("index").toInt(), n - 1);
        QVERIFY(framed());
        QTest::keyClick(&window, Qt::Key_Up, Qt::AltModifier);
        last.swapItemsAt(n - 2, n - 1);
        QTRY_COMPARE(order(), last);
        QCOMPARE(tasks.focusedRow()->property("title").toString(), before.at(0));
        QCOMPARE(tasks.focusedRow()->property("index").toInt(), n - 2);
        // the order is the store's
        TasksIslandModel fresh(tasks.f.store.get(), tasks.f.reminders.get());
        fresh.setSelectedProjectIdText(model.selectedProjectIdText());
        fresh.reload();
        QCOMPARE(fresh.openRows().size(), n);
        QCOMPARE(fresh.openRows().at(n - 2).title, before.at(0));
    }

    // Up and Down go from a row's control to the same control of the row above or below, through
    // the rows the list has not made yet, each scrolled into view with the keyboard's frame on
    // it; at the list's ends the keyboard stays where it is. At 10,000 tasks.
    void arrowsWalkTheRows()
    {
        TasksScreen tasks(TasksScreen::filledWith(10000));
        QVERIFY(tasks.screen);
        QVERIFY(tasks.activate());
        QQuickWindow &window = tasks.view.window;
        QQuickItem *list = tasks.list();
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() == 10000);
        QVERIFY(tasks.tabIntoList());
        QTest::keyClick(&window, Qt::Key_Tab); // the row's second control: its menu
        QQuickItem *menuButton = window.activeFocusItem();
        const int stop = int(ListTabChain::stops(tasks.focusedRow()).indexOf(menuButton));
        QCOMPARE(stop, 1);

        // on the row at `index`, at the same control, framed and in view
        const auto onRow = [&](int index) {
            QQuickItem *row = tasks.focusedRow();
            if (!row || row->property("index").toInt() != index || !tasks.inView(row))
                return false;
            QQuickItem *control = window.activeFocusItem();
            auto *frame = control->findChild<QQuickItem *>(u"keyboardFrame"_qs);
            return ListTabChain::stops(row).indexOf(control) == stop && frame && frame->isVisible();
        };
        const int rows = 40; // past the rows made when the screen opens
        for (int index = 1; index <= rows; ++index) {
            QTest::keyClick(&window, Qt::Key_Down);
            QVERIFY2(onRow(index), qPrintable(u"down to row %1"_qs.arg(index)));
        }
        QVERIFY(list->property("contentY").toReal() > 0);
        for (int index = rows - 1; index >= 0; --index) {
            QTest::keyClick(&window, Qt::Key_Up, Qt::KeypadModifier);
            QVERIFY2(onRow(index), qPrintable(u"up to row %1"_qs.arg(index)));
        }
        QTest::keyClick(&window, Qt::Key_Up);
        QVERIFY(onRow(0));

        auto *chain = list->property("tabChain").value<ListTabChain *>();
        QVERIFY(chain && chain->focusRow(9999, stop));
        QVERIFY(onRow(9999));
        QTest::keyClick(&window, Qt::Key_Down);
        QVERIFY(onRow(9999));
    }

    // The date popup's month from the keyboard, as a desktop date picker: the days are one Tab
    // stop, the picked day has the keyboard, the arrows move it by days and weeks into the next
    // month, Page Down by a month, and Return picks the day it is on (keeping the time).
    void datePopupDaysFromTheKeyboard()
    {
        TasksScreen tasks;
        QQuickItem *screen = tasks.screen;
        QVERIFY(screen);
        QQuickWindow &window = tasks.view.window;
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *picker = screen->findChild<QQuickItem *>(u"duePicker"_qs);
        QVERIFY(picker);
        const QDateTime value = picker->property("value").toDateTime().toLocalTime();
        const QDate start = value.date();
        picker->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_Return);
        auto *popup = picker->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *grid = popup->findChild<QQuickItem *>(u"dayGrid"_qs);
        QVERIFY(grid);
        const auto day = [&] { return focusedDay(window, grid, u"date"_qs); };

        QVERIFY(tabInto(window, grid, 6));
        QCOMPARE(day(), start.toString(Qt::ISODate));
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(day(), QString()); // one stop for the whole month
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(day(), start.toString(Qt::ISODate));

        QTest::keyClick(&window, Qt::Key_Right);
        QTest::keyClick(&window, Qt::Key_Down);
        QCOMPARE(day(), start.addDays(8).toString(Qt::ISODate));
        for (int week = 0; week < 5; ++week)
            QTest::keyClick(&window, Qt::Key_Down);
        const QDate later = start.addDays(8 + 35); // in the month after next at the latest
        QTRY_COMPARE(day(), later.toString(Qt::ISODate));
        QTest::keyClick(&window, Qt::Key_PageDown);
        QTRY_COMPARE(day(), later.addMonths(1).toString(Qt::ISODate));
        QVERIFY(window.activeFocusItem()
                    ->property("modelData")
                    .toMap()
                    .value(u"isCurrentMonth"_qs)
                    .toBool());
        QCOMPARE(picker->property("value").toDateTime().toLocalTime(), value); // nothing picked

        QTest::keyClick(&window, Qt::Key_Return);
        const QDateTime picked = picker->property("value").toDateTime().toLocalTime();
        QCOMPARE(picked.date(), later.addMonths(1));
        QCOMPARE(picked.time(), value.time());
    }

    // The calendar's month from the keyboard: the grid is one Tab stop with today's day holding
    // the keyboard; the arrows move it (across into February, the month shown following), Home
    // and End to the month's first and last day, and Return opens the day (the keyboard going to
    // the day's scope chip).
    void calendarMonthFromTheKeyboard()
    {
        MonthScreen month(540, 28);
        QQuickItem *screen = month.screen;
        QVERIFY(screen);
        CalendarIslandModel &model = *month.model;
        QQuickWindow &window = month.view.window;
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *grid = screen->findChild<QQuickItem *>(u"monthGrid"_qs);
        QVERIFY(grid);
        const auto day = [&] { return focusedDay(window, grid, u"isoDay"_qs); };

        screen->forceActiveFocus();
        QVERIFY(tabInto(window, grid, 12));
        QCOMPARE(day(), u"2026-03-02"_qs);
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(day(), QString());
        QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(day(), u"2026-03-02"_qs);

        QTest::keyClick(&window, Qt::Key_Down);
        QCOMPARE(day(), u"2026-03-09"_qs);
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Left);
        QTest::keyClick(&window, Qt::Key_Left);
        QTRY_COMPARE(day(), u"2026-02-28"_qs);
        QTRY_VERIFY(model.headerTitle().contains(u"February"_qs));
        QTest::keyClick(&window, Qt::Key_Home);
        QCOMPARE(day(), u"2026-02-01"_qs);
        QTest::keyClick(&window, Qt::Key_End);
        QCOMPARE(day(), u"2026-02-28"_qs);
        QCOMPARE(model.scope(), CalendarIslandModel::Scope::Month);

        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(model.scope(), CalendarIslandModel::Scope::Day);
        QCOMPARE(LocalCalendar::localDate(model.anchorDate(), model.calendar().timeZone),
                 QDate(2026, 2, 28));
        // the keyboard is not left on the hidden grid: it is on the scope picker's day chip
        QVERIFY(window.activeFocusItem());
        QCOMPARE(window.activeFocusItem()->property("title").toString(), u"Day"_qs);
        QVERIFY(window.activeFocusItem()->isVisible());
    }

    // On a screen too short for the month's weeks (a large scale on a small screen) the weeks
    // scroll, and the keyboard's day moved to the last week is shown, not cut off below.
    void shortCalendarMonthKeepsTheKeyboardsDayInView()
    {
        MonthScreen month(260, 0);
        QQuickItem *screen = month.screen;
        QVERIFY(screen);
        QQuickWindow &window = month.view.window;
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *grid = screen->findChild<QQuickItem *>(u"monthGrid"_qs);
        QVERIFY(grid);
        QVERIFY(grid->height() > screen->height()); // the case this is about

        screen->forceActiveFocus();
        QVERIFY(tabInto(window, grid, 12));
        for (int week = 0; week < 4; ++week)
            QTest::keyClick(&window, Qt::Key_Down);
        QCOMPARE(focusedDay(window, grid, u"isoDay"_qs), u"2026-03-30"_qs);
        QQuickItem *cell = window.activeFocusItem();
        QTRY_VERIFY(cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height())).bottom()
                    <= screen->height());
        saveScreenshot(window.grabWindow(), u"calendar-month-short.png"_qs);
    }

    // The time column is 40 points wide unless a label needs more (a time with AM or PM), and
    // then as wide as the widest label, for every row alike.
    void upcomingTimeColumnFitsItsLabels()
    {
        QCOMPARE(HomeUpcomingModel::timeColumnWidthFor({u"14:30"_qs, u"Late"_qs, u"Tmrw"_qs}),
                 HomeUpcomingModel::TimeColumnWidth);
        const QFontMetricsF metrics(IslandStyle::rowMeta());
        const QString twelveHour = u"12:07 PM"_qs;
        QVERIFY(metrics.horizontalAdvance(twelveHour) > HomeUpcomingModel::TimeColumnWidth);
        const double width = HomeUpcomingModel::timeColumnWidthFor({u"Late"_qs, twelveHour});
        QVERIFY(width >= metrics.horizontalAdvance(twelveHour) + 1);
        QVERIFY(width < metrics.horizontalAdvance(twelveHour) + 2);
    }
};

QTEST_MAIN(TestAgentIslandRenders)
#include "tst_agentislandrenders.moc"
