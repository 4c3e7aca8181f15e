#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Dates/CalendarItem.h"
#include "Agent/Views/AgentDateFormatter.h"
#include "Agent/Views/CalendarDayRowsModel.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class TaskStore;

// The calendar screen: the dated tasks and armed reminders of the task store for the day, week or
// month around an anchor date, as ready-made lists: a day's items with the overdue tasks, seven
// day groups of a week, the 42 cells of a month grid, and the range's header. Nothing is cached;
// every reload asks CalendarQuery again.
//
// Each set of the scope or the anchor (also to the value it has) reloads once the current event is
// done, one reload per set. The calendar is the user's, taken when the model is made; its zone
// follows the system's at every reload.
class CalendarIslandModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island owns the calendar model.")

    Q_PROPERTY(Scope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QDateTime anchorDate READ anchorDate WRITE setAnchorDate NOTIFY anchorDateChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY headerTitleChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY itemsChanged)
    // The day list: the overdue heading and items, the day's items and the now line (as of the
    // last reload or refreshNow()).
    Q_PROPERTY(CalendarDayRowsModel *dayList READ dayList CONSTANT)
    // The overdue and the day's items together.
    Q_PROPERTY(int dayRowCount READ dayRowCount NOTIFY itemsChanged)
    // [{date, weekday, day, isToday, titles: [{title, isOverdue}], moreText, hasItems}]
    Q_PROPERTY(QVariantList weekRows READ weekRows NOTIFY itemsChanged)
    // [{date, isoDay, day, count, isCurrentMonth, isToday}]
    Q_PROPERTY(QVariantList monthRows READ monthRows NOTIFY itemsChanged)
    // the month grid's day the keyboard is on (ISO date): the anchor's day
    Q_PROPERTY(QString keyDay READ keyDay NOTIFY anchorDateChanged)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols CONSTANT)
    Q_PROPERTY(QVariantList scopes READ scopesForQml CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum class Scope { Day, Week, Month };
    Q_ENUM(Scope)

    static QString label(Scope scope);
    static std::optional<Scope> scopeFromRawValue(const QString &raw);
    static QString rawValue(Scope scope);

    struct WeekDay
    {
        QDateTime date;
        QList<CalendarItem> items;
    };
    struct MonthCell
    {
        QDateTime date;
        int count = 0;
        bool isCurrentMonth = false;
    };

    // Fixing the calendar (tests) also fixes its zone. Ends with reload().
    explicit CalendarIslandModel(TaskStore *store,
                                 const std::optional<AgentCalendar> &calendar = std::nullopt,
                                 QObject *parent = nullptr);

    std::function<void()> onStoreChanged; // after every reload
    std::function<void()> onOpenTasks;
    std::function<void(const QUuid &taskId)> onFocusTask;

    Scope scope() const { return m_scope; }
    void setScope(Scope scope);
    QDateTime anchorDate() const { return m_anchorDate; }
    void setAnchorDate(const QDateTime &date);
    const QList<CalendarItem> &dayItems() const { return m_dayItems; }
    const QList<CalendarItem> &overdueItems() const { return m_overdueItems; }
    const QList<WeekDay> &weekDays() const { return m_weekDays; }
    const QList<MonthCell> &monthCells() const { return m_monthCells; }
    QString headerTitle() const { return m_headerTitle; }
    const AgentCalendar &calendar() const { return m_calendar; }
    bool isEmpty() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void goPrev();
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goToday();
    QString keyDay() const;
    // Moves the anchor (the month grid's keyboard day) by a key of the grid (MonthGridKeys),
    // reloading only when it leaves the month shown; false for a key the grid does not take.
    Q_INVOKABLE bool moveKeyDay(int key);
    void selectDay(const QDateTime &date);
    Q_INVOKABLE void selectDay(const QVariant &date);
    // Where the day list draws its "now" line: the index of the first day item after `now`, the
    // item count when none is; none unless the day shown is today.
    std::optional<int> nowMarkerPlacement(const QDateTime &now) const;
    // Moves the now line to the current time (the view calls it as time passes).
    Q_INVOKABLE void refreshNow();

    Q_INVOKABLE void openTasks();
    Q_INVOKABLE void focusTask(const QString &taskId);

    // The header texts, in the calendar's locale.
    static QString dayHeader(const QDateTime &date, const QDateTime &now,
                             const AgentCalendar &calendar);
    static QString weekHeader(const QDateTime &start, const QDateTime &end,
                              const AgentCalendar &calendar);
    static QString monthHeader(const QDateTime &date, const AgentCalendar &calendar);
    // One or two letters per weekday, from the calendar's first weekday.
    static QStringList weekdaySymbols(const AgentCalendar &calendar);

    CalendarDayRowsModel *dayList() const { return m_dayList; }
    int dayRowCount() const { return int(m_overdueItems.size() + m_dayItems.size()); }
    QVariantList weekRows() const { return m_weekRows; }
    QVariantList monthRows() const { return m_monthRows; }
    QStringList weekdaySymbols() const { return weekdaySymbols(m_calendar); }
    QVariantList scopesForQml() const;
    QVariantMap texts() const;

Q_SIGNALS:
    void scopeChanged();
    void anchorDateChanged();
    void headerTitleChanged();
    void itemsChanged();

private:
    void scheduleReload();
    void step(int direction);
    CalendarDayRowsModel::Row rowFor(const CalendarItem &item, bool withDate = false);
    void rebuildRows(const QDateTime &now);
    void rebuildDayList(const QDateTime &current);
    QDateTime now() const;

    TaskStore *m_store;
    AgentCalendar m_calendar;
    bool m_followsSystemZone = true;
    Scope m_scope = Scope::Day;
    QDateTime m_anchorDate;
    QList<CalendarItem> m_dayItems;
    QList<CalendarItem> m_overdueItems;
    QList<WeekDay> m_weekDays;
    QList<MonthCell> m_monthCells;
    QString m_headerTitle;

    CalendarDayRowsModel *m_dayList;
    AgentDateFormatter m_dates;
    int m_nowMarker = -1;
    QVariantList m_weekRows;
    QVariantList m_monthRows;
};
