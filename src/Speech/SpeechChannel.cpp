/*
 * Queues updates first in, first out; changed() carries no data, so a reader drains take() and
 * then checks isFinished().
 */
#include "Speech/SpeechChannel.h"

SpeechChannel::~SpeechChannel()
{
    if (!m_finished && m_abandonHandler)
        m_abandonHandler();
}

void SpeechChannel::push(const SpeechUpdate &update)
{
    if (m_finished)
        return;
    m_pending.append(update);
    Q_EMIT changed();
}

void SpeechChannel::finish(std::optional<SpeechError> error)
{
    if (m_finished)
        return;
    // Set before the signal, so a directly connected slot sees the end. Unread updates stay for
    // take().
    m_finished = true;
    m_error = error;
    Q_EMIT changed();
}

std::optional<SpeechUpdate> SpeechChannel::take()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    return m_pending.takeFirst();
}

void SpeechChannel::setAbandonHandler(std::function<void()> handler)
{
    m_abandonHandler = std::move(handler);
}
