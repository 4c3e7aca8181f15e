/*
 * Keeps a short list of coming tasks in step with the task store's file. A watcher on the file and
 * its folder calls refresh(), which queries the store, builds a row and a time label per item, and
 * signals only if something differs from the last result. watchStoreFile() runs before each of
 * these refreshes, since a replaced file is no longer watched.
 */
#include "HomeUpcomingModel.h"

#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Records/TaskStore.h"
#include "AgentDateText.h"
#include "Chrome/IslandStyle.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"

#include <QFileInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

HomeUpcomingModel::HomeUpcomingModel(TaskStore *store, const std::optional<AgentCalendar> &calendar,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_fixedCalendar(calendar)
{
    // The store replaces its file on every change, so the folder is watched as well as the file,
    // and the file again after each change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watchStoreFile();
        refresh();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchStoreFile();
        refresh();
    });
    watchStoreFile();
    refresh();
}

AgentCalendar HomeUpcomingModel::calendar() const
{
    // Without a fixed calendar the current one is fetched at each call, so a changed zone or
    // locale takes effect with the next refresh.
    return m_fixedCalendar ? *m_fixedCalendar : AgentCalendar::current();
}

QString HomeUpcomingModel::timeLabel(const CalendarItem &item, const QDateTime &now,
                                     const AgentCalendar &calendar)
{
    // The order decides: an overdue item reads "Late" even when it is untimed, and the day is
    // looked at only for the remaining ones.
    if (item.isOverdue)
        return QStringLiteral("Late");
    if (item.isUntimed)
        return QStringLiteral("—");
    if (AgentDateText::isDaysAfter(item.at, now, 0, calendar))
        return AgentDateText::time(item.at, calendar);
    if (AgentDateText::isDaysAfter(item.at, now, 1, calendar))
        return QStringLiteral("Tmrw");
    return AgentDateText::dayMonth(item.at, calendar);
}

double HomeUpcomingModel::timeColumnWidthFor(const QStringList &labels)
{
    const QFontMetricsF metrics(IslandStyle::rowMeta());
    double width = TimeColumnWidth;
    // a point to spare for the view's own rounding of glyph positions
    for (const QString &label : labels)
        width = std::max(width, std::ceil(metrics.horizontalAdvance(label) + 1));
    return width;
}

void HomeUpcomingModel::watchStoreFile()
{
    if (!m_store)
        return;
    const QFileInfo file(m_store->filePath());
    // A file that does not exist yet cannot be watched; the folder's signal brings it in once it
    // is created. Paths already watched are not added twice.
    if (file.exists() && !m_watcher.files().contains(file.absoluteFilePath()))
        m_watcher.addPath(file.absoluteFilePath());
    if (!m_watcher.directories().contains(file.absolutePath()))
        m_watcher.addPath(file.absolutePath());
}

void HomeUpcomingModel::refresh()
{
    if (!m_store)
        return;
    const QDateTime now = Clock::shared().now();
    const AgentCalendar cal = calendar();
    const QList<CalendarItem> items = CalendarQuery::homeToday(Limit, *m_store, now, cal);
    QVariantList rows;
    QStringList labels;
    for (const CalendarItem &item : items) {
        labels.append(timeLabel(item, now, cal));
        rows.append(QVariantMap {
            {QStringLiteral("id"), item.id},
            {QStringLiteral("taskId"), JsonCoding::uuidString(item.taskId)},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("timeLabel"), labels.last()},
            {QStringLiteral("isOverdue"), item.isOverdue},
            {QStringLiteral("isArmed"), item.isArmed},
        });
    }
    // The folder also reports changes to other files, which end here. Rows are compared as well as
    // items, because a label depends on the current day: the same item can go from "Tmrw" to its
    // time.
    if (items == m_items && rows == m_rows)
        return;
    m_items = items;
    m_rows = rows;
    m_labels = labels;
    Q_EMIT rowsChanged();
}
