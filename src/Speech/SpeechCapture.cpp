#include "Speech/SpeechCapture.h"

#include <coroutine>

namespace {

// Waits for the channel's next change, woken through the event loop (never inside the producer's
// push() or finish()). A wake-up still queued when the reader no longer waits for it does
// nothing: two changes in one turn queue two wake-ups for one wait, and the reader may have been
// dropped meanwhile.
class NextChange
{
public:
    explicit NextChange(SpeechChannel *channel)
        : m_channel(channel)
    {
    }
    NextChange(const NextChange &) = delete;
    NextChange &operator=(const NextChange &) = delete;
    ~NextChange()
    {
        *m_waiting = false;
        QObject::disconnect(m_connection);
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> reader)
    {
        m_connection = QObject::connect(
            m_channel, &SpeechChannel::changed, m_channel,
            [reader, waiting = m_waiting] {
                if (!*waiting)
                    return;
                *waiting = false;
                reader.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }

private:
    SpeechChannel *m_channel;
    std::shared_ptr<bool> m_waiting = std::make_shared<bool>(true);
    QMetaObject::Connection m_connection;
};

QCoro::AsyncGenerator<SpeechUpdate> readChannel(std::shared_ptr<SpeechChannel> channel)
{
    if (!channel)
        co_return;
    for (;;) {
        while (std::optional<SpeechUpdate> update = channel->take())
            co_yield *update;
        if (channel->isFinished())
            co_return;
        co_await NextChange(channel.get());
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
