#include "SerialQueue.h"

#include <QMetaObject>

SerialQueue::SerialQueue(const QString &label)
{
    m_thread.setObjectName(label);
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SerialQueue::~SerialQueue()
{
    m_thread.quit();
    m_thread.wait();
    delete m_context; // its thread has finished, so deleting it here is safe
}

void SerialQueue::runAndWait(const std::function<void()> &block)
{
    QMetaObject::invokeMethod(m_context, block, Qt::BlockingQueuedConnection);
}
