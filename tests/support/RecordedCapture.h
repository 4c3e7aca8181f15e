#pragma once

#include "Platform/Audio/AudioCapture.h"

#include <QTimer>
#include <atomic>
#include <memory>

// What a test sees of its capture, which lives on the engine's worker thread.
struct CaptureLog
{
    std::atomic<int> opened {0};
    std::atomic<int> closed {0};
    std::atomic<bool> playedAll {false};

    bool isOpen() const { return opened > closed; }
};

// Plays recorded samples as a microphone would, in chunks of an odd number of bytes and as fast
// as the worker takes them, then does what `then` says.
class RecordedCapture : public AudioCapture
{
public:
    enum class Then {
        End, // the input runs out: ended(false)
        Fail, // the device breaks: ended(true)
        Hold, // stays open and delivers nothing more
        Quiet, // keeps delivering faint noise, as a microphone in a quiet room
    };

    RecordedCapture(QByteArray samples, Then then, std::shared_ptr<CaptureLog> log,
                    OpenResult openResult = OpenResult::Opened, bool hasInput = true);

    bool hasInput() const override { return m_hasInput; }
    OpenResult open() override;
    void close() override;

    // 16-bit PCM samples of a 16 kHz mono WAV file; empty when it is not one.
    static QByteArray readWav(const QString &path);

private:
    void tick();

    QByteArray m_samples;
    Then m_then;
    std::shared_ptr<CaptureLog> m_log;
    OpenResult m_openResult;
    bool m_hasInput;
    bool m_open = false;
    qsizetype m_offset = 0;
    quint32 m_noiseState = 12345;
    QTimer m_timer {this};
};
