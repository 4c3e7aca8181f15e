#pragma once

#include <QObject>
#include <functional>
#include <memory>

// A handle with which a caller stops work it no longer wants (a model stream, a fetch). Copies
// share one state: the caller keeps one copy and hands another to the work. Cancelling is
// final and may happen from any thread.
class CancelToken
{
public:
    CancelToken();

    void cancel() const;
    bool isCancelled() const;

    // Calls `fn` on `context`'s thread once the token is cancelled, at once when it already is.
    // The subscription ends with `context`.
    void subscribe(QObject *context, std::function<void()> fn) const;

private:
    class State;
    std::shared_ptr<State> d;
};
