#pragma once

#include "Speech/SpeechEngine.h"

#include <QThread>
#include <functional>
#include <memory>

class AudioCapture;
class SpeechCaptureWorker;

// Voice input on this computer: audio from the default input through Qt Multimedia, recognised
// offline by PocketSphinx with the installed models (US English on Debian), both in the audio
// engine plugin that the first start loads (AudioEnginePlugin).
//
// The language comes from SpeechLocale::resolve() at every start, on the main thread. Opening
// and closing the microphone and recognising run on the engine's own worker thread, so the
// island never waits for the audio system; the updates come back on the main thread. The thread
// starts with the first start() or stop().
//
// Updates: a partial one whenever the best transcription changes while the user speaks (looked
// at every 100 ms of audio), then a final one with the complete transcription when the speaker
// has been silent for a second after speaking, when the input runs out, or at stop(). Start
// errors, in the order checked: the engine's plugin cannot be loaded (EngineMissing, with the
// reason), no microphone (Microphone), no recogniser for the language
// (Unavailable), the microphone refuses to open (Microphone) or cannot give 16 kHz mono audio
// (AudioEngine). A microphone that fails during a capture ends the updates with AudioEngine.
class SystemSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    // Makes the audio capture of each start, on the main thread.
    using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

    // Records the default audio input.
    explicit SystemSpeechEngine(QObject *parent = nullptr);
    // Records whatever `captureFactory` gives, e.g. a recording in tests.
    explicit SystemSpeechEngine(CaptureFactory captureFactory, QObject *parent = nullptr);
    ~SystemSpeechEngine() override;

    QCoro::Task<SpeechCapture> start() override;
    QCoro::Task<> stop() override;

    // Whether the updates of the latest capture are still running.
    bool isCapturing() const;

private:
    template<typename Job> auto onWorker(Job job);
    void abandon(quint64 captureId);

    CaptureFactory m_captureFactory;
    QThread m_thread;
    SpeechCaptureWorker *m_worker = nullptr;
    std::weak_ptr<SpeechChannel> m_current;
    quint64 m_lastCaptureId = 0;
};
