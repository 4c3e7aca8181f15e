#pragma once

#include "Notch/Controller/NotchViewModel.h"

#include <QPointer>
#include <functional>
#include <initializer_list>

// A change a screen model follows: a signal of the view-model, or of one of its parts
// ({&NotchViewModel::askPipeline, &AskPipeline::answerChanged}).
class ViewModelChange
{
public:
    using Connect = std::function<void(NotchViewModel *, QObject *, std::function<void()>)>;

    ViewModelChange(void (NotchViewModel::*signal)())
        : m_connect([signal](NotchViewModel *vm, QObject *receiver, std::function<void()> slot) {
            QObject::connect(vm, signal, receiver, std::move(slot));
        })
    {
    }
    template<typename Part>
    ViewModelChange(Part *(NotchViewModel::*part)() const, void (Part::*signal)())
        : m_connect(
            [part, signal](NotchViewModel *vm, QObject *receiver, std::function<void()> slot) {
                QObject::connect((vm->*part)(), signal, receiver, std::move(slot));
            })
    {
    }

    void connect(NotchViewModel *vm, QObject *receiver, std::function<void()> slot) const
    {
        m_connect(vm, receiver, std::move(slot));
    }

private:
    Connect m_connect;
};

// Points a screen model at the island's view-model: drops the old one's connections (its parts'
// too) and calls `slot` of `receiver` on each of the given changes of the new one. Returns false
// when `next` is the one already followed.
template<typename Receiver, typename Slot>
bool followViewModel(QPointer<NotchViewModel> &current, NotchViewModel *next, Receiver *receiver,
                     std::initializer_list<ViewModelChange> changes, Slot slot)
{
    if (current == next)
        return false;
    if (current) {
        QObject::disconnect(current, nullptr, receiver, nullptr);
        for (QObject *part : current->parts())
            QObject::disconnect(part, nullptr, receiver, nullptr);
    }
    current = next;
    if (current) {
        for (const ViewModelChange &change : changes)
            change.connect(current, receiver, [receiver, slot] { (receiver->*slot)(); });
    }
    return true;
}
