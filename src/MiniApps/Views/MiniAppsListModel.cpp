/*
 * Keeps two inputs, the app list and the pin ids, and derives from them the rows a view shows.
 * Outside a drag, a change to either input rebuilds the rows through pinnedFirst() and setRows().
 * During a drag the inputs are still stored and announced, but only move() changes the rows.
 * commitOrder() then sorts the pins back to the top and reports the ids.
 */
#include "MiniAppsListModel.h"

#include <QSet>
#include <QVariantMap>

namespace {

const QString PinnedKey = QStringLiteral("pinned");

} // namespace

MiniAppsListModel::MiniAppsListModel(QObject *parent)
    : QObject(parent)
{
}

QString MiniAppsListModel::idOf(const QVariant &app)
{
    return app.toMap().value(QStringLiteral("id")).toString();
}

// With apps a, b, c and pins c, x, a the result is c, a, b: x has no app, and b follows as the
// only one not yet placed.
QVariantList MiniAppsListModel::pinnedFirst(const QVariantList &apps, const QStringList &pinIds)
{
    QHash<QString, QVariant> byId;
    for (const QVariant &app : apps) {
        const QString id = idOf(app);
        if (!byId.contains(id))
            byId.insert(id, app);
    }
    QVariantList ordered;
    QSet<QString> placed;
    for (const QString &id : pinIds) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd() || placed.contains(id))
            continue;
        ordered.append(*it);
        placed.insert(id);
    }
    for (const QVariant &app : apps) {
        const QString id = idOf(app);
        if (placed.contains(id))
            continue;
        ordered.append(app);
        placed.insert(id);
    }
    return ordered;
}

void MiniAppsListModel::setApps(const QVariantList &apps)
{
    if (apps == m_apps)
        return;
    m_apps = apps;
    Q_EMIT appsChanged();
    if (!m_isReordering)
        setRows(pinnedFirst(m_apps, m_pinnedIds));
}

void MiniAppsListModel::setPinnedIds(const QStringList &ids)
{
    if (ids == m_pinnedIds)
        return;
    m_pinnedIds = ids;
    Q_EMIT pinnedIdsChanged();
    if (!m_isReordering)
        setRows(pinnedFirst(m_apps, m_pinnedIds));
}

void MiniAppsListModel::setIsReordering(bool reordering)
{
    // The end of a drag changes nothing here: its commit follows and brings the rows up to date.
    if (reordering == m_isReordering)
        return;
    m_isReordering = reordering;
    Q_EMIT isReorderingChanged();
}

void MiniAppsListModel::move(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_rows.size() || to >= m_rows.size() || from == to)
        return;
    QVariantList ordered = m_rows;
    ordered.move(from, to);
    setRows(ordered);
}

// The pins' own order comes from m_pinnedIds, not from the drag: with pins a, b, rows dragged to
// b, c, a are reported as a, b, c. The signal goes out even when the order is unchanged.
void MiniAppsListModel::commitOrder()
{
    setRows(pinnedFirst(m_rows, m_pinnedIds));
    QStringList ids;
    for (const QVariant &row : std::as_const(m_rows))
        ids.append(idOf(row));
    Q_EMIT reorderRequested(ids);
}

void MiniAppsListModel::setRows(const QVariantList &ordered)
{
    const QSet<QString> pins(m_pinnedIds.cbegin(), m_pinnedIds.cend());
    QVariantList rows;
    rows.reserve(ordered.size());
    for (const QVariant &app : ordered) {
        QVariantMap row = app.toMap();
        // Overwrites any flag already in the map, so rows can be passed in again after a move or a
        // commit.
        row.insert(PinnedKey, pins.contains(idOf(app)));
        rows.append(row);
    }
    if (rows == m_rows)
        return;
    m_rows = rows;
    Q_EMIT rowsChanged();
}
