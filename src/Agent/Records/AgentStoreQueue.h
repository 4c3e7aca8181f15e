#pragma once

#include <QMutex>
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
// the store runs while its caller waits. Operations from any thread are thereby serialised, and each sees the effects of all
// earlier ones, file writes included.
//
// Work handed in from the queue's own thread runs at once instead of waiting on itself.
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

private:
    struct Job
    {
        const std::function<void()> *work;
        bool done = false;
    };

    void run(const std::function<void()> &work);
    void loop();

    QMutex m_mutex; // guards everything below
    QWaitCondition m_wake; // a job was queued, or the queue stops
    QWaitCondition m_finished; // a job is done
    std::deque<Job *> m_jobs;
    bool m_stopping = false;
    bool m_started = false;
    std::unique_ptr<QThread> m_thread;
};
