#include "Speech/SpeechCapture.h"

#include <QCoroSignal>

namespace {

QCoro::AsyncGenerator<SpeechUpdate> readChannel(std::shared_ptr<SpeechChannel> channel)
{
    if (!channel)
        co_return;
    for (;;) {
        while (std::optional<SpeechUpdate> update = channel->take())
            co_yield *update;
        if (channel->isFinished())
            co_return;
        // The awaiter disconnects when the generator is dropped while waiting here.
        co_await qCoro(channel.get(), &SpeechChannel::changed);
    }
}

} // namespace

SpeechCapture::SpeechCapture(std::shared_ptr<SpeechChannel> channel)
    : m_channel(std::move(channel))
{
}

SpeechCapture SpeechCapture::failed(SpeechError error)
{
    SpeechCapture capture;
    capture.m_startError = error;
    return capture;
}

std::optional<SpeechError> SpeechCapture::error() const
{
    if (m_startError)
        return m_startError;
    return m_channel ? m_channel->error() : std::nullopt;
}

bool SpeechCapture::isFinished() const
{
    return !m_channel || m_channel->isFinished();
}

QCoro::AsyncGenerator<SpeechUpdate> SpeechCapture::updates() const
{
    return readChannel(m_channel);
}
