/*
 * Callers put jobs on one deque and a single worker thread takes them from the front, so they run
 * in the order they were queued. run() waits for its own job, while enqueue() leaves a heap job
 * behind and returns. The loop ends only when stopping is set and the deque is empty, so queued
 * work still runs during destruction.
 */
#include "AgentStoreQueue.h"

AgentStoreQueue::AgentStoreQueue(const QString &label)
    : m_thread(QThread::create([this] { loop(); }))
{
    m_thread->setObjectName(label);
}

AgentStoreQueue::~AgentStoreQueue()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

void AgentStoreQueue::run(const std::function<void()> &work)
{
    if (QThread::currentThread() == m_thread.get()) {
        work();
        return;
    }
    Job job {&work, false, {}};
    QMutexLocker lock(&m_mutex);
    startIfNeeded();
    m_jobs.push_back(&job);
    m_wake.wakeOne();
    while (!job.done)
        m_finished.wait(&m_mutex);
}

void AgentStoreQueue::enqueue(std::function<void()> work)
{
    auto *job = new Job {nullptr, false, std::move(work)};
    job->work = &job->posted;
    QMutexLocker lock(&m_mutex);
    startIfNeeded();
    m_jobs.push_back(job);
    m_wake.wakeOne();
}

void AgentStoreQueue::startIfNeeded()
{
    // the thread starts with the first job: a store that is made at start but not used before
    // the first frame costs no thread there
    if (!m_started) {
        m_started = true;
        m_thread->start();
    }
}

void AgentStoreQueue::loop()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_jobs.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_jobs.empty())
            return;
        Job *job = m_jobs.front();
        m_jobs.pop_front();
        // The mutex is free while the work runs, so other threads can queue jobs and the work can
        // post more.
        lock.unlock();
        (*job->work)();
        if (job->work == &job->posted) {
            delete job; // nobody waits on it
            lock.relock();
            continue;
        }
        lock.relock();
        // This job lives on the stack of run(), which may return once it sees done, so the job is
        // not touched afterwards.
        job->done = true;
        m_finished.wakeAll();
    }
}
