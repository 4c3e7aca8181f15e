#pragma once

#include "Notch/Controller/NotchViewModel.h"

#include <QPointer>
#include <initializer_list>

// Points a screen model at the island's view-model: drops the old one's connections and calls
// `slot` of `receiver` on each of the given signals of the new one. Returns false when `next`
// is the one already followed.
template<typename Receiver, typename Slot>
bool followViewModel(QPointer<NotchViewModel> &current, NotchViewModel *next, Receiver *receiver,
                     std::initializer_list<void (NotchViewModel::*)()> changes, Slot slot)
{
    if (current == next)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (current) {
        for (auto signal : changes)
            QObject::connect(current, signal, receiver, slot);
    }
    return true;
}
