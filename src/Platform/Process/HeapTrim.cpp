#include "HeapTrim.h"

#include <QMetaObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapTrim::HeapTrim(int quietMs, QObject *parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    connect(&m_quiet, &QTimer::timeout, this, &HeapTrim::start);
    m_pool.setMaxThreadCount(1);
    // the thread goes once it is done, holding nothing between trims
    m_pool.setExpiryTimeout(1000);
}

HeapTrim::~HeapTrim()
{
    m_pool.waitForDone();
}

void HeapTrim::owe()
{
    m_owed = true;
    follow();
}

void HeapTrim::setResting(bool resting)
{
    m_resting = resting;
    follow();
}

void HeapTrim::follow()
{
    if (m_owed && m_resting && !m_running) {
        if (!m_quiet.isActive())
            m_quiet.start();
    } else {
        m_quiet.stop();
    }
}

void HeapTrim::start()
{
    m_owed = false;
    m_running = true;
    // The destructor waits for the pool, so the object outlives the trim.
    m_pool.start([this] {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        QMetaObject::invokeMethod(this, &HeapTrim::finished, Qt::QueuedConnection);
    });
}

void HeapTrim::finished()
{
    m_running = false;
    Q_EMIT trimmed();
    follow();
}
