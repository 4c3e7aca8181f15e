#pragma once

#include <QObject>

class NotchViewModel;

// Owner of the island panel.
// (First cut: the operations the start-up code calls; the island work fills it in.)
class NotchWindowController : public QObject
{
    Q_OBJECT

public:
    explicit NotchWindowController(NotchViewModel *vm, QObject *parent = nullptr);
    ~NotchWindowController() override;

    NotchViewModel *vm() const { return m_vm; }
    void syncChrome(bool forceKey);

private:
    NotchViewModel *m_vm;
};
