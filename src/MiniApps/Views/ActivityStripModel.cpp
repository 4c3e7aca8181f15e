/*
 * Keeps a copy of the store's home list as maps and brings it up to date on store signals and on a
 * timer. refresh() compares the new rows with the old ones and picks the smallest change to
 * announce: single rows when the keys match, a full reset otherwise. The timer runs while there
 * are rows and is stopped by the refresh that finds none.
 */
#include "ActivityStripModel.h"

#include "MiniAppViewData.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "Platform/Time/Clock.h"

namespace {

// Must keep the order of the Role enum, since a role minus KeyRole is the index here: KeyRole
// reads entry 0 and PlayingRole entry 9.
const char *const roleKeys[] = {"key",      "appId", "activityId", "title", "detail",
                                "subtitle", "icon",  "artworkUrl", "media", "playing"};

} // namespace

ActivityStripModel::ActivityStripModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &ActivityStripModel::refresh);
}

ActivityStripModel::ActivityStripModel(MiniAppActivityStore &store, QObject *parent)
    : ActivityStripModel(parent)
{
    setStore(&store);
}

void ActivityStripModel::setStore(MiniAppActivityStore *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &MiniAppActivityStore::activitiesChanged, this,
                &ActivityStripModel::refresh);
        connect(store, &MiniAppActivityStore::homeStripChanged, this, &ActivityStripModel::refresh);
    }
    // Done before the signal, so its receivers already see the new store's rows.
    refresh();
    Q_EMIT storeChanged();
}

void ActivityStripModel::refresh()
{
    const QDateTime now = Clock::shared().now();
    QList<QVariantMap> rows;
    if (m_store) {
        for (const MiniAppActivity &activity : m_store->homeStripActivities(now))
            rows.append(MiniAppViewData::activity(activity, now));
    }

    // The keys must match in number and in order; two rows that swap places count as a change and
    // cause a reset.
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].value(QStringLiteral("key")) == m_rows[i].value(QStringLiteral("key"));
    if (sameKeys) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    } else {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        Q_EMIT countChanged();
    }
    // A running timer is left alone, because start() would begin its second anew and frequent
    // store changes could hold the tick back.
    if (m_rows.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();
}

int ActivityStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActivityStripModel::data(const QModelIndex &index, int role) const
{
    // The role bounds also protect the lookup in roleKeys; roles outside them, such as
    // Qt::DisplayRole, give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || role < KeyRole || role > PlayingRole)
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(roleKeys[role - KeyRole]));
}

QHash<int, QByteArray> ActivityStripModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int role = KeyRole; role <= PlayingRole; ++role)
        names.insert(role, roleKeys[role - KeyRole]);
    return names;
}
