#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The ask home's live activities, one row each (see MiniAppViewData::activity for the roles),
// from the home list of the activity store it is given (no rows without one). While there are
// rows the countdowns move on once a second; a row whose text changed is redrawn in place, so its
// cover image is not fetched again.
class ActivityStripModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MiniAppActivityStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        AppIdRole,
        ActivityIdRole,
        TitleRole,
        DetailRole,
        SubtitleRole,
        IconRole,
        ArtworkUrlRole,
        MediaRole,
        PlayingRole,
    };

    static constexpr int tickMs = 1000;

    explicit ActivityStripModel(QObject *parent = nullptr);
    ActivityStripModel(MiniAppActivityStore &store, QObject *parent = nullptr);

    MiniAppActivityStore *store() const { return m_store; }
    // Follows `store` from now on; it must outlive the model or go before it.
    void setStore(MiniAppActivityStore *store);
    int count() const { return int(m_rows.size()); }
    QVariantMap row(int index) const { return m_rows.value(index); }
    // Reads the store's home list at the clock's now.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    QPointer<MiniAppActivityStore> m_store;
    QList<QVariantMap> m_rows;
    QTimer m_tick;
};
