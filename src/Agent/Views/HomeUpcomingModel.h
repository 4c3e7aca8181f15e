#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Dates/CalendarItem.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class TaskStore;

// The ask home's short list of what is due today: at most five open tasks that are overdue,
// undated or due by the end of today, each with a short time label. Read again whenever the task
// store's file changes (whoever changed it: the tasks island, the agent, a reminder's action), so
// edits show at once, and on refresh(), which the home's strip calls once a minute while it
// shows, so the labels follow the clock.
class HomeUpcomingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island makes the home's list of today's tasks.")

    // [{id, taskId, title, timeLabel, isOverdue, isArmed}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    // The time labels' column: 40 points, or as wide as the widest label needs (a time written
    // with AM or PM), the same for every row so the titles line up.
    Q_PROPERTY(double timeColumnWidth READ timeColumnWidth NOTIFY rowsChanged)
    Q_PROPERTY(QString headerText READ headerText CONSTANT)
    Q_PROPERTY(QString openTasksToolTip READ openTasksToolTip CONSTANT)

public:
    static constexpr int Limit = 5;

    // The store must outlive the model.
    explicit HomeUpcomingModel(TaskStore *store,
                               const std::optional<AgentCalendar> &calendar = std::nullopt,
                               QObject *parent = nullptr);

    const QList<CalendarItem> &items() const { return m_items; }
    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_items.size()); }
    double timeColumnWidth() const { return timeColumnWidthFor(m_labels); }
    static constexpr double TimeColumnWidth = 40;
    static double timeColumnWidthFor(const QStringList &labels);
    QString headerText() const { return QStringLiteral("Today"); }
    QString openTasksToolTip() const { return QStringLiteral("Open Tasks"); }

    // "Late", "—" (undated), the time today, "Tmrw", else day and month.
    static QString timeLabel(const CalendarItem &item, const QDateTime &now,
                             const AgentCalendar &calendar);

    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void rowsChanged();

private:
    AgentCalendar calendar() const;
    void watchStoreFile();

    QPointer<TaskStore> m_store;
    QStringList m_labels; // the rows' time labels
    std::optional<AgentCalendar> m_fixedCalendar;
    QList<CalendarItem> m_items;
    QVariantList m_rows;
    QFileSystemWatcher m_watcher;
};
