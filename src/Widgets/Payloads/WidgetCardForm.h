#pragma once

#include <QByteArrayView>

// Tells, from a card's bytes alone, whether they are exactly what this program writes for the
// card they hold: the compact JSON of WidgetCardModel::toJson(), members in their sorted order,
// text escaped and numbers written as the writer writes them, every value one the card's
// payload reads back unchanged (URLs in their encoded form, dates in whole milliseconds).
// Such bytes read through the card model and written again give the same bytes, so a reader
// of many stored cards (the answer history) keeps them as they are instead of making each card
// and writing it back.
//
// False says nothing more: the bytes may be a card in another form (indented, with a member
// the model drops, a value it rewrites), or no card; those go through the card model.
namespace WidgetCardForm {

bool isAsWritten(QByteArrayView bytes);

} // namespace WidgetCardForm
