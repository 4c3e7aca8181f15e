#pragma once

#include "Speech/SpeechError.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AskDraft;
class AskPipeline;
class IslandNavigation;
class SpeechEngine;

// The ask field (AskDraft) fills with what the speech engine hears while the user speaks (each
// update replaces the whole field), and the question is asked when the recogniser delivers its
// final, non-empty transcript or when the user presses the microphone button or Return again
// (the field's send action ends the capture before it asks). Esc and
// closing the island stop listening without asking. A capture that ends without a usable
// transcript (nothing heard, a recognition error) or fails to start leaves recording, clears
// "Listening…" and shows the engine's error. A new capture supersedes the one before it: a
// superseded or stopped capture never writes the field or asks again.
class VoiceInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Voice input is a part of the island's view-model.")

    Q_PROPERTY(bool isRecordingVoice READ isRecordingVoice NOTIFY isRecordingVoiceChanged)

public:
    // the status line while voice input listens
    static inline const QString listeningStatus = QStringLiteral("Listening…");

    // The speech engine may be null (listening then fails with an error) and must outlive the
    // voice input.
    VoiceInput(IslandNavigation &navigation, AskDraft &draft, AskPipeline &pipeline,
               SpeechEngine *speechEngine, QObject *parent = nullptr);
    // The microphone closes with the island.
    ~VoiceInput() override;

    SpeechEngine *speechEngine() const { return m_speechEngine; }
    bool isRecordingVoice() const { return m_isRecordingVoice; }

    // The microphone button: stops and asks what was heard while recording, else starts.
    Q_INVOKABLE void toggleVoiceInput();
    // Starts listening, on the ask home when another screen (history, apps, tasks…) shows.
    // Ignored while an answer streams.
    Q_INVOKABLE void startVoice();
    // Stops listening at once (the engine shuts down in the background) and, with `submit`, asks
    // the trimmed field when a capture was on and the field is not empty.
    Q_INVOKABLE void stopVoice(bool submit);

    // The recording look, as a capture sets it (and the tests).
    void setRecordingVoice(bool recording);

Q_SIGNALS:
    void isRecordingVoiceChanged();

private:
    // One capture, current while m_voiceRun equals `run`.
    QCoro::Task<> listen(quint64 run);
    // A capture that ends without asking: not recording any more, with the engine's error shown.
    void endVoiceCapture(const std::optional<SpeechError> &error);
    // Not listening any more: the recording look and "Listening…" go, the engine stops.
    void endCapture();

    IslandNavigation &m_navigation;
    AskDraft &m_draft;
    AskPipeline &m_pipeline;
    SpeechEngine *m_speechEngine = nullptr;
    bool m_isRecordingVoice = false;
    // renewed by every start and stop, so a superseded capture drops its updates
    quint64 m_voiceRun = 0;
};
