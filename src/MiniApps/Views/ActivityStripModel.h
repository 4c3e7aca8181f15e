#pragma once

#include "MiniApps/Activities/MiniAppActivity.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MiniAppActivityStore;

// The ask home's live activities, one row each (see MiniAppViewData::activity for the roles),
// from the shared activity store's home list. While there are rows the countdowns move on once a
// second; a row whose text changed is redrawn in place, so its cover image is not fetched again.
class ActivityStripModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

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

    // Follows the shared store, or `store` (tests).
    explicit ActivityStripModel(QObject *parent = nullptr);
    ActivityStripModel(MiniAppActivityStore &store, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    QVariantMap row(int index) const { return m_rows.value(index); }
    // Reads the store's home list at the clock's now.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    MiniAppActivityStore &m_store;
    QList<QVariantMap> m_rows;
    QTimer m_tick;
};
