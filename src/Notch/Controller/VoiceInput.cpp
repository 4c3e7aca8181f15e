#include "VoiceInput.h"

#include "AskDraft.h"
#include "AskPipeline.h"
#include "IslandNavigation.h"
#include "Platform/Text/UnicodeText.h"
#include "Speech/SpeechEngine.h"

#include <QCoroAsyncGenerator>
#include <QPointer>

VoiceInput::VoiceInput(IslandNavigation &navigation, AskDraft &draft, AskPipeline &pipeline,
                       SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_draft(draft)
    , m_pipeline(pipeline)
    , m_speechEngine(speechEngine)
{
    // Return or the send button while recording: the capture ends, and the field asks what it
    // heard.
    connect(&m_draft, &AskDraft::submitting, this, [this] {
        if (m_isRecordingVoice)
            endCapture();
    });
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

    {
        const IslandNavigation::SizeChange change(m_navigation);
        m_pipeline.setErrorMessage(std::nullopt);
        m_pipeline.setStatus(listeningStatus);
        setRecordingVoice(true);
        if (isFeatureScreen(m_navigation.state()))
            m_navigation.switchScreenQuietly(IslandState::Listening);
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
        m_draft.setText(UnicodeText::trimmed(update.text));
        if (update.isFinal && !m_draft.text().isEmpty()) {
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
    const IslandNavigation::SizeChange change(m_navigation);
    if (error)
        m_pipeline.setErrorMessage(error->localizedDescription());
    stopVoice(false);
}

void VoiceInput::stopVoice(bool submit)
{
    const bool wasRecording = m_isRecordingVoice;
    endCapture();
    const QString heard = m_draft.question();
    if (!wasRecording || heard.isEmpty())
        return;
    if (submit)
        m_pipeline.ask(heard);
    else
        m_draft.placeCaretAtEnd(); // what was heard stays, to be continued at its end
}

void VoiceInput::endCapture()
{
    ++m_voiceRun;
    setRecordingVoice(false);
    if (m_pipeline.status() == listeningStatus)
        m_pipeline.setStatus(std::nullopt);
    // The island changes at once; the audio shuts down in the background.
    if (m_speechEngine)
        m_speechEngine->stop();
}

void VoiceInput::setRecordingVoice(bool recording)
{
    if (m_isRecordingVoice == recording)
        return;
    m_isRecordingVoice = recording;
    Q_EMIT isRecordingVoiceChanged();
}
