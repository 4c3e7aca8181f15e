/*
 * Plays the desktop's notification service from the fields a test sets: it can be absent, refuse,
 * leave a request unanswered, or show the notification. Shown entries stay in the list after
 * closing, marked as no longer open, so tests can look at both. Invoking an action and dismissing
 * both end in close().
 */
#include "FakeNotificationBackend.h"

#include <coroutine>

namespace {

// An answer that never comes.
struct Never
{
    bool await_ready() const noexcept { return false; }
    // Drops the handle, so nothing resumes the waiting coroutine.
    void await_suspend(std::coroutine_handle<>) const noexcept { }
    void await_resume() const noexcept { }
};

QString absentText()
{
    return QStringLiteral("no notification service");
}

QString refusedText()
{
    return QStringLiteral("refused");
}

} // namespace

QCoro::Task<bool> FakeNotificationBackend::isAvailable()
{
    co_return available;
}

QCoro::Task<NotificationBackend::ShowResult> FakeNotificationBackend::show(Shown notification)
{
    if (!available)
        co_return ShowResult {std::nullopt, absentText()};
    if (refuse)
        co_return ShowResult {std::nullopt, refusedText()};
    if (hang) {
        // Kept apart from shown: a request left hanging gets no id and does not appear in
        // openTexts().
        unanswered.append(notification);
        co_await Never {};
    }
    const uint id = m_nextId++;
    shown.append({id, std::move(notification), true});
    co_return ShowResult {id, {}};
}

void FakeNotificationBackend::close(uint id)
{
    closeCalls.append(id);
    for (Entry &entry : shown)
        if (entry.id == id && entry.open) {
            // Cleared before the signal, so closing the same id again, even from a slot, does not
            // emit closed() twice.
            entry.open = false;
            Q_EMIT closed(id);
        }
}

QStringList FakeNotificationBackend::openTexts() const
{
    QStringList texts;
    for (const Entry &entry : shown)
        if (entry.open)
            texts.append(entry.notification.title + QStringLiteral(": ") + entry.notification.body);
    return texts;
}

// The pointer leads into shown, so use it before another notification is added.
const FakeNotificationBackend::Entry *FakeNotificationBackend::find(const QString &title) const
{
    for (const Entry &entry : shown)
        if (entry.open && entry.notification.title == title)
            return &entry;
    return nullptr;
}

void FakeNotificationBackend::invoke(uint id, const QString &actionKey)
{
    // The action is announced before the closing, while the entry is still open.
    Q_EMIT actionInvoked(id, actionKey);
    close(id);
}

void FakeNotificationBackend::dismiss(uint id)
{
    close(id);
}
