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
    Job job {&work};
    QMutexLocker lock(&m_mutex);
    // the thread starts with the first job: a store that is made at start but not used before
    // the first frame costs no thread there
    if (!m_started) {
        m_started = true;
        m_thread->start();
    }
    m_jobs.push_back(&job);
    m_wake.wakeOne();
    while (!job.done)
        m_finished.wait(&m_mutex);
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
        lock.unlock();
        (*job->work)();
        lock.relock();
        job->done = true;
        m_finished.wakeAll();
    }
}
