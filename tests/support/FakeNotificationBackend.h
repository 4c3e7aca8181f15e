#pragma once

#include "Platform/Notifications/NotificationBackend.h"

#include <QList>

// A notification service in memory: records what is shown and closed, and lets a test click a
// notification or one of its buttons, close it as the user would, take the service away or make
// it refuse.
class FakeNotificationBackend : public NotificationBackend
{
    Q_OBJECT

public:
    struct Entry
    {
        uint id = 0;
        Shown notification;
        bool open = true;
    };

    bool available = true;
    bool refuse = false; // show fails although the service is there
    bool hang = false; // show never answers, as a service that hangs

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<ShowResult> show(Shown notification) override;
    void close(uint id) override;

    QList<Entry> shown; // every notification shown, in order
    QList<Shown> unanswered; // what was asked of a hanging service
    QList<uint> closeCalls;

    // The open notifications' titles and bodies, "title: body".
    QStringList openTexts() const;
    const Entry *find(const QString &title) const;
    // The user clicks the button `actionKey` of notification `id` (the service closes it too).
    void invoke(uint id, const QString &actionKey);
    void dismiss(uint id);

private:
    uint m_nextId = 1;
};
