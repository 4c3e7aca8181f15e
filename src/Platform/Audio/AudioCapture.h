#pragma once

#include <QByteArray>
#include <QObject>

// A source of microphone audio for voice input, always 16 kHz mono signed 16-bit little-endian
// PCM (what the recogniser takes). The system one records the default input; tests feed
// recordings through the same interface.
//
// A capture is made on one thread and may then be moved to a worker thread, where open(),
// close() and the signals run.
class AudioCapture : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 16000;
    static constexpr int BytesPerSample = 2;

    enum class OpenResult {
        Opened,
        // No input, or the input refused to open: on this platform that is what a denied
        // microphone permission looks like.
        Refused,
        // The input opened but cannot deliver the format above.
        UnsupportedFormat,
    };

    using QObject::QObject;

    // Whether an input exists at all; cheap, checked before anything is loaded.
    virtual bool hasInput() const = 0;
    // Starts delivering audioReady(); a capture is opened at most once.
    virtual OpenResult open() = 0;
    // Stops delivering audio; harmless when not open. No signal follows.
    virtual void close() = 0;

Q_SIGNALS:
    void audioReady(const QByteArray &samples);
    // The input stopped by itself: a recording ran out, or the device failed or vanished.
    void ended(bool failed);
};
