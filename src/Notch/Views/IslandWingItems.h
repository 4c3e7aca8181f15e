#pragma once

#include "IslandWingBarModel.h"
#include "Notch/Controller/NotchViewModel.h" // the wing bar model's header needs it whole

#include <QAbstractListModel>
#include <QList>

// One wing's buttons as a list model for its view, with one role, `wingButton`: the button as
// {kind, title, icon, tooltip, enabled, action}. A change that keeps every button's kind and
// action changes them in place (the back button enabled as an answer ends), so the view keeps the
// buttons it made and only binds the new values; any other change makes them anew.
class IslandWingItems : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ButtonRole = Qt::UserRole + 1 };

    explicit IslandWingItems(QObject *parent = nullptr);

    void setItems(const QList<IslandWingBarModel::Item> &items);
    const QList<IslandWingBarModel::Item> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<IslandWingBarModel::Item> m_items;
};
