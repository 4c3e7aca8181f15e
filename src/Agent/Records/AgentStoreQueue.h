#pragma once

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The serial queue of one of the agent's stores: a thread of its own, named after the store
// ("app.brimlet.task-store") and started with the first operation, on which every operation of
// the store runs while its caller waits. Operations from any thread are thereby serialised, and
// each sees the effects of all earlier ones, file writes included.
//
// Work handed in from the queue's own thread runs at once instead of waiting on itself.
//
// A caller that must not wait, such as a screen whose frames would stall on the file's write,
// posts its work instead and learns the result from a future.
class AgentStoreQueue
{
public:
    explicit AgentStoreQueue(const QString &label);
    // Runs what was handed in before, then stops the thread.
    ~AgentStoreQueue();

    AgentStoreQueue(const AgentStoreQueue &) = delete;
    AgentStoreQueue &operator=(const AgentStoreQueue &) = delete;

    // Runs `work` on the queue and returns its result once it is done.
    template<typename Work> std::invoke_result_t<Work &> sync(Work &&work)
    {
        using Result = std::invoke_result_t<Work &>;
        if constexpr (std::is_void_v<Result>) {
            run([&] { work(); });
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    // Hands `work` to the queue, after what was handed in before, and returns at once; the
    // future finishes with its result once it has run. The queue runs it even when it is
    // stopping. Work posted from the queue's own thread runs after the job that posted it.
    template<typename Work> QFuture<std::invoke_result_t<Work &>> post(Work &&work)
    {
        using Result = std::invoke_result_t<Work &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        enqueue([promise, work = std::forward<Work>(work)]() mutable {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
            promise->finish();
        });
        return future;
    }

private:
    struct Job
    {
        const std::function<void()> *work; // a posted job's points at `posted`
        bool done = false;
        std::function<void()> posted; // owned by the job, which the queue deletes once it ran
    };

    void run(const std::function<void()> &work);
    void enqueue(std::function<void()> work);
    void startIfNeeded(); // with m_mutex held
    void loop();

    QMutex m_mutex; // guards everything below
    QWaitCondition m_wake; // a job was queued, or the queue stops
    QWaitCondition m_finished; // a job is done
    std::deque<Job *> m_jobs;
    bool m_stopping = false;
    bool m_started = false;
    std::unique_ptr<QThread> m_thread;
};
