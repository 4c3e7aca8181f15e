#pragma once

#include "Platform/Audio/AudioCapture.h"

#include <QByteArray>
#include <functional>

// The default audio input as the audio engine plugin gives it: what SystemAudioCapture records
// through. Plain C++ rather than a QObject, so that the plugin needs nothing of the program's
// code; the capture turns the callbacks into its signals.
//
// Made on the main thread (the device is looked up there); open() and close() then run on the
// thread the capture lives on, and the callbacks come on that thread.
class AudioInput
{
public:
    struct Handlers
    {
        // 16 kHz mono signed 16-bit little-endian samples
        std::function<void(const QByteArray &samples)> audioReady;
        // the input stopped by itself; true when the device failed or vanished
        std::function<void(bool failed)> ended;
    };

    virtual ~AudioInput() = default;

    virtual bool hasInput() const = 0;
    // Starts delivering audio to `handlers`; an input is opened at most once.
    virtual AudioCapture::OpenResult open(Handlers handlers) = 0;
    // Stops delivering audio; harmless when not open. No callback follows.
    virtual void close() = 0;
};
