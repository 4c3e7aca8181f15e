#pragma once

#include "Speech/SpeechChannel.h"

#include <QObject>
#include <functional>
#include <memory>

class AudioCapture;
class SpeechRecognizer;

// The system speech engine's half on its worker thread: opens and closes the audio capture and
// runs the recogniser over what it records. Results go to the capture's channel through queued
// calls on `mainContext`, an object of the main thread that outlives the worker's thread.
//
// Every member runs on the worker thread.
class SpeechCaptureWorker : public QObject
{
public:
    explicit SpeechCaptureWorker(QObject *mainContext);
    ~SpeechCaptureWorker() override;

    // Ends the capture in progress (its channel gets its final update), then loads the audio
    // engine's plugin, checks the microphone, loads the recogniser for `localeId` and opens
    // `capture`. Nothing on success.
    std::optional<SpeechError> begin(quint64 captureId, const QString &localeId,
                                     std::unique_ptr<AudioCapture> capture,
                                     std::weak_ptr<SpeechChannel> channel);
    // Ends the capture with a final update; `captureId` 0 ends whichever runs.
    void end(quint64 captureId = 0);
    // Closes everything without a word to the channel: the engine is going away.
    void shutDown();

private:
    void consume(const QByteArray &samples);
    void finishUtterance();
    void fail(SpeechError error);
    // Whether a capture was open.
    bool closeCapture();
    void post(const SpeechUpdate &update);
    void postFinish(std::optional<SpeechError> error);
    void deliver(std::function<void(SpeechChannel &)> step);

    QObject *m_mainContext;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<AudioCapture> m_capture;
    std::weak_ptr<SpeechChannel> m_channel;
    quint64 m_captureId = 0;
    // An odd byte left over from the last delivery, waiting for its other half.
    QByteArray m_pending;
    qsizetype m_bytesSinceHypothesis = 0;
    QString m_lastText;
    bool m_heardSpeech = false;
};
