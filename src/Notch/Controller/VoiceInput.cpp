#include "VoiceInput.h"

#include "AskPipeline.h"
#include "IslandNavigation.h"
#include "Platform/Text/UnicodeText.h"
#include "Speech/SpeechEngine.h"

#include <QCoroAsyncGenerator>
#include <QPointer>

VoiceInput::VoiceInput(IslandNavigation &navigation, AskPipeline &pipeline,
                       SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_pipeline(pipeline)
    , m_speechEngine(speechEngine)
{
}

VoiceInput::~VoiceInput()
{
    if (m_isRecordingVoice && m_speechEngine)
        m_speechEngine->stop();
}

void VoiceInput::toggleVoiceInput()
{
    if (m_isRecordingVoice) {
        stopVoice(true);
        return;
    }
    startVoice();
}

void VoiceInput::startVoice()
{
    if (m_pipeline.isStreaming())
        return;
    const quint64 run = ++m_voiceRun; // the capture before this one drops what it still hears

    m_pipeline.setErrorMessage(std::nullopt);
    m_pipeline.setStatus(listeningStatus);
    setRecordingVoice(true);

    switch (m_navigation.state()) {
    case IslandState::History:
    case IslandState::Apps:
    case IslandState::MiniApp:
    case IslandState::Tasks:
    case IslandState::Calendar:
    case IslandState::Proposals:
        m_navigation.switchScreenQuietly(IslandState::Listening);
        break;
    case IslandState::Listening:
        m_navigation.relayout(true);
        break;
    case IslandState::Idle:
    case IslandState::Thinking:
    case IslandState::Answering:
        break;
    }
    listen(run);
}

QCoro::Task<> VoiceInput::listen(quint64 run)
{
    QPointer<VoiceInput> self(this);
    if (!m_speechEngine) {
        endVoiceCapture(SpeechError {SpeechError::Kind::Unavailable});
        co_return;
    }
    const SpeechCapture capture = co_await m_speechEngine->start();
    if (!self || m_voiceRun != run)
        co_return; // dropping the capture stops it, if the engine has not already
    if (const std::optional<SpeechError> error = capture.error()) {
        endVoiceCapture(error);
        co_return;
    }
    QCORO_FOREACH(const SpeechUpdate &update, capture.updates())
    {
        // A stopped capture still delivers its final update (the engine's closing transcript):
        // it belongs to a capture the user has already finished with.
        if (!self || m_voiceRun != run)
            co_return;
        m_navigation.setInput(UnicodeText::trimmed(update.text));
        if (update.isFinal && !m_navigation.input().isEmpty()) {
            stopVoice(true);
            co_return;
        }
    }
    if (!self || m_voiceRun != run)
        co_return;
    // Nothing to ask (only silence was heard, or recognition broke off): the engine is idle, so
    // the button must not keep its recording look.
    endVoiceCapture(capture.error());
}

void VoiceInput::endVoiceCapture(const std::optional<SpeechError> &error)
{
    // Set before stopping, so that the one relayout of the ask home accounts for the error line.
    if (error)
        m_pipeline.setErrorMessage(error->localizedDescription());
    stopVoice(false);
}

void VoiceInput::stopVoice(bool submit)
{
    ++m_voiceRun;
    const QString heard = UnicodeText::trimmed(m_navigation.input());
    const bool wasRecording = m_isRecordingVoice;
    setRecordingVoice(false);
    if (m_pipeline.status() == listeningStatus) {
        m_pipeline.setStatus(std::nullopt);
        if (m_navigation.state() == IslandState::Listening)
            m_navigation.relayout(true);
    }
    // The island changes at once; the audio shuts down in the background.
    if (m_speechEngine)
        m_speechEngine->stop();
    if (!wasRecording || heard.isEmpty())
        return;
    if (submit)
        m_pipeline.ask(heard);
    else
        m_navigation.placeAskCaretAtEnd(); // what was heard stays, to be continued at its end
}

void VoiceInput::setRecordingVoice(bool recording)
{
    if (m_isRecordingVoice == recording)
        return;
    m_isRecordingVoice = recording;
    Q_EMIT isRecordingVoiceChanged();
}
