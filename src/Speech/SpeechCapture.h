#pragma once

#include "Speech/SpeechChannel.h"

#include <QCoroAsyncGenerator>
#include <memory>

// What SpeechEngine::start() gives back: either the error that kept the capture from starting,
// or the capture's updates as they are recognised.
//
//     SpeechCapture capture = co_await engine.start();
//     if (const auto error = capture.error()) { show error->localizedDescription(); co_return; }
//     QCORO_FOREACH(const SpeechUpdate &update, capture.updates()) { … }
//     // The updates ended: after a final update, after stop(), or broken off by capture.error().
//
// Copies share the same capture. The capture keeps running while any copy (or a generator from
// updates()) lives; when the last one goes before the updates ended, the engine stops
// listening.
class SpeechCapture
{
public:
    explicit SpeechCapture(std::shared_ptr<SpeechChannel> channel);
    static SpeechCapture failed(SpeechError error);

    // Before reading: why the capture did not start. After the updates ended: the error that broke
    // it off, if one did (a capture that ends with a final update or by stop() has none).
    std::optional<SpeechError> error() const;
    // Whether the updates have ended (every update may not have been read yet).
    bool isFinished() const;

    // The updates not read yet, then every later one, until the capture ends. Read them through
    // one generator at a time.
    QCoro::AsyncGenerator<SpeechUpdate> updates() const;

private:
    SpeechCapture() = default;

    std::shared_ptr<SpeechChannel> m_channel;
    std::optional<SpeechError> m_startError;
};
