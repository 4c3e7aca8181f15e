#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// A named serial queue: one thread with its own event loop that runs the blocks handed to it
// one after another. The agent's stores keep their state on such a queue so that callers on any
// thread (the island on the main thread, a tool on a worker) are serialised and each sees the
// effects of all earlier calls.
class SerialQueue
{
public:
    // `label` names the thread ("app.brimlet.task-store"), as shown by debuggers and `top -H`.
    explicit SerialQueue(const QString &label);
    ~SerialQueue();

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Runs `block` on the queue and waits for it, returning its result. Called from the queue's
    // own thread (a block that reaches back into its store) it runs in place rather than
    // waiting on itself forever.
    template<typename F>
    auto sync(F &&block) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if (isCurrent())
            return block();
        if constexpr (std::is_void_v<R>) {
            runAndWait([&] { block(); });
        } else {
            std::optional<R> result;
            runAndWait([&] { result.emplace(block()); });
            return std::move(*result);
        }
    }

    bool isCurrent() const { return QThread::currentThread() == &m_thread; }

private:
    void runAndWait(const std::function<void()> &block);

    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread; blocks are invoked on it
};
