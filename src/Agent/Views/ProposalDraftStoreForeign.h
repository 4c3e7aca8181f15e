#pragma once

#include "Agent/Proposals/ProposalDraftStore.h"

#include <QObject>
#include <QtQml/qqml.h>

// The agent's draft as a type the views can name (`required property ProposalDraftStore draft`);
// only the program makes drafts.
struct ProposalDraftStoreForeign
{
    Q_GADGET
    QML_FOREIGN(ProposalDraftStore)
    QML_NAMED_ELEMENT(ProposalDraftStore)
    QML_UNCREATABLE("The program keeps one shared draft.")
};
