#include "Speech/SpeechCaptureWorker.h"

#include "Platform/Audio/AudioCapture.h"
#include "Platform/Audio/AudioEnginePlugin.h"
#include "Platform/Audio/SpeechRecognizer.h"

namespace {

// How much new audio passes between two looks at the recogniser's best guess: often enough to
// follow the speaker, rarely enough not to slow the decoder down.
constexpr qsizetype HypothesisIntervalBytes
    = AudioCapture::SampleRate * AudioCapture::BytesPerSample / 10; // 100 ms

} // namespace

SpeechCaptureWorker::SpeechCaptureWorker(QObject *mainContext)
    : m_mainContext(mainContext)
{
}

SpeechCaptureWorker::~SpeechCaptureWorker() = default;

std::optional<SpeechError> SpeechCaptureWorker::begin(quint64 captureId, const QString &localeId,
                                                      std::unique_ptr<AudioCapture> capture,
                                                      std::weak_ptr<SpeechChannel> channel)
{
    end();

    // Without its engine nothing else can be checked: say that, not that the microphone is off.
    if (const std::optional<QString> problem = AudioEnginePlugin::loadProblem())
        return SpeechError {SpeechError::Kind::EngineMissing, *problem};
    if (!capture->hasInput())
        return SpeechError {SpeechError::Kind::Microphone};
    if (!m_recognizer || m_recognizer->localeId().compare(localeId, Qt::CaseInsensitive) != 0) {
        // The loaded model stays when the new language has none.
        std::unique_ptr<SpeechRecognizer> recognizer = SpeechRecognizer::create(localeId);
        if (!recognizer)
            return SpeechError {SpeechError::Kind::Unavailable};
        m_recognizer = std::move(recognizer);
    }

    switch (capture->open()) {
    case AudioCapture::OpenResult::Opened:
        break;
    case AudioCapture::OpenResult::Refused:
        return SpeechError {SpeechError::Kind::Microphone};
    case AudioCapture::OpenResult::UnsupportedFormat:
        return SpeechError {SpeechError::Kind::AudioEngine};
    }
    if (!m_recognizer->beginUtterance()) {
        capture->close();
        return SpeechError {SpeechError::Kind::Unavailable};
    }

    m_capture = std::move(capture);
    m_channel = std::move(channel);
    m_captureId = captureId;
    m_pending.clear();
    m_bytesSinceHypothesis = 0;
    m_lastText.clear();
    m_heardSpeech = false;
    connect(m_capture.get(), &AudioCapture::audioReady, this, &SpeechCaptureWorker::consume);
    connect(m_capture.get(), &AudioCapture::ended, this, [this](bool failed) {
        if (failed)
            fail(SpeechError {SpeechError::Kind::AudioEngine});
        else
            finishUtterance();
    });
    return std::nullopt;
}

void SpeechCaptureWorker::end(quint64 captureId)
{
    if (!m_capture || (captureId != 0 && captureId != m_captureId))
        return;
    finishUtterance();
}

void SpeechCaptureWorker::shutDown()
{
    if (m_capture) {
        m_capture->disconnect(this);
        m_capture->close();
        m_capture.reset();
    }
    m_channel.reset();
    m_captureId = 0;
    m_recognizer.reset();
}

void SpeechCaptureWorker::consume(const QByteArray &samples)
{
    if (!m_capture)
        return;
    m_pending += samples;
    const qsizetype whole = m_pending.size() - m_pending.size() % AudioCapture::BytesPerSample;
    if (!m_recognizer->process(QByteArrayView(m_pending).first(whole)))
        return fail(SpeechError {SpeechError::Kind::Unavailable});
    m_pending.remove(0, whole);
    m_bytesSinceHypothesis += whole;

    if (m_recognizer->inSpeech()) {
        m_heardSpeech = true;
    } else if (m_heardSpeech) {
        // The speaker fell silent. A sound that gave no words (a cough, a door) is not an
        // utterance: keep listening.
        if (!m_recognizer->hypothesis().isEmpty())
            return finishUtterance();
        m_heardSpeech = false;
    }

    if (m_bytesSinceHypothesis < HypothesisIntervalBytes)
        return;
    m_bytesSinceHypothesis = 0;
    const QString text = m_recognizer->hypothesis();
    if (text == m_lastText)
        return;
    m_lastText = text;
    post(SpeechUpdate {text, false});
}

void SpeechCaptureWorker::finishUtterance()
{
    if (!closeCapture())
        return;
    const std::optional<QString> text = m_recognizer->endUtterance();
    if (text)
        post(SpeechUpdate {*text, true});
    postFinish(text ? std::nullopt : std::optional(SpeechError {SpeechError::Kind::Unavailable}));
}

void SpeechCaptureWorker::fail(SpeechError error)
{
    if (!closeCapture())
        return;
    m_recognizer->endUtterance();
    postFinish(error);
}

bool SpeechCaptureWorker::closeCapture()
{
    if (!m_capture)
        return false;
    AudioCapture *capture = m_capture.release();
    capture->disconnect(this);
    capture->close();
    // This may run inside one of the capture's own signals.
    capture->deleteLater();
    return true;
}

void SpeechCaptureWorker::post(const SpeechUpdate &update)
{
    deliver([update](SpeechChannel &channel) { channel.push(update); });
}

void SpeechCaptureWorker::postFinish(std::optional<SpeechError> error)
{
    deliver([error](SpeechChannel &channel) { channel.finish(error); });
    // The capture is over: nothing more goes to its channel.
    m_channel.reset();
    m_captureId = 0;
}

void SpeechCaptureWorker::deliver(std::function<void(SpeechChannel &)> step)
{
    // The channel is looked at on the main thread only; its reader may have let go meanwhile.
    QMetaObject::invokeMethod(
        m_mainContext,
        [channel = m_channel, step = std::move(step)] {
            if (const std::shared_ptr<SpeechChannel> open = channel.lock())
                step(*open);
        },
        Qt::QueuedConnection);
}
