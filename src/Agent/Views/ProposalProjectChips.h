#pragma once

#include "Chrome/KeyedListModel.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A proposal card's project chips as a list that changes in place: choosing a project changes
// whether two chips are chosen, not the list, so the chip that has the keyboard stays where it
// is (a list of plain values would have the card make every chip anew and drop the keyboard).
class ProposalProjectChips : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT

    // [{id, name, chosen}], as the proposals sheet gives a card
    Q_PROPERTY(QVariantList chips READ chips WRITE setChips NOTIFY chipsChanged)

public:
    struct Chip
    {
        QString id;
        QString name;
        bool chosen = false;

        friend bool operator==(const Chip &, const Chip &) = default;
    };

    enum Role {
        ProjectIdRole = Qt::UserRole + 1,
        NameRole,
        ChosenRole,
    };

    explicit ProposalProjectChips(QObject *parent = nullptr);

    QVariantList chips() const { return m_chipsGiven; }
    void setChips(const QVariantList &chips);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void chipsChanged();

private:
    QVariantList m_chipsGiven;
    QList<Chip> m_chips;
};
