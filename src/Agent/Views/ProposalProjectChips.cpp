/*
 * Turns the plain maps a card is given into typed rows and passes the old and new rows to the base
 * class, which works out what to tell the views.
 */
#include "ProposalProjectChips.h"

#include <QVariantMap>

ProposalProjectChips::ProposalProjectChips(QObject *parent)
    : KeyedListModel(parent)
{
}

void ProposalProjectChips::setChips(const QVariantList &chips)
{
    // An equal list given again stops here, with no comparison of rows and no signal.
    if (chips == m_chipsGiven)
        return;
    m_chipsGiven = chips;
    QList<Chip> next;
    next.reserve(chips.size());
    for (const QVariant &chip : chips) {
        const QVariantMap fields = chip.toMap();
        // A field missing from the map reads as empty text, or as false for the chosen mark.
        next.append({fields.value(QStringLiteral("id")).toString(),
                     fields.value(QStringLiteral("name")).toString(),
                     fields.value(QStringLiteral("chosen")).toBool()});
    }
    replaceRows(m_chips, next);
    Q_EMIT chipsChanged();
}

int ProposalProjectChips::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant ProposalProjectChips::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_chips.size())
        return {};
    const Chip &chip = m_chips.at(index.row());
    switch (role) {
    case ProjectIdRole:
        return chip.id;
    case NameRole:
        return chip.name;
    case ChosenRole:
        return chip.chosen;
    }
    return {};
}

QHash<int, QByteArray> ProposalProjectChips::roleNames() const
{
    return {{ProjectIdRole, "projectId"}, {NameRole, "name"}, {ChosenRole, "chosen"}};
}
