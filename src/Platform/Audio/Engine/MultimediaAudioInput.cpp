/*
 * Records from the default device through a QAudioSource, whose readyRead signal drains samples
 * into the audioReady handler and whose stop with an error reaches the ended handler. close() is
 * the one teardown, shared by the destructor, a failed start and a device failure. The signal
 * lambdas capture this, so they must be disconnected before the object goes.
 */
#include "MultimediaAudioInput.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

MultimediaAudioInput::MultimediaAudioInput()
    : m_device(QMediaDevices::defaultAudioInput())
{
}

MultimediaAudioInput::~MultimediaAudioInput()
{
    close();
}

bool MultimediaAudioInput::hasInput() const
{
    return !m_device.isNull();
}

AudioCapture::OpenResult MultimediaAudioInput::open(Handlers handlers)
{
    using OpenResult = AudioCapture::OpenResult;
    // A source still in place makes a second open() refuse instead of replacing it.
    if (m_device.isNull() || m_source)
        return OpenResult::Refused;

    QAudioFormat format;
    format.setSampleRate(AudioCapture::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!m_device.isFormatSupported(format))
        return OpenResult::UnsupportedFormat;

    m_handlers = std::move(handlers);
    m_source = new QAudioSource(m_device, format);
    m_input = m_source->start();
    // A failed start can show in the device, the error or the state, so all three are checked.
    if (!m_input || m_source->error() != QAudio::NoError
        || m_source->state() == QAudio::StoppedState) {
        close();
        return OpenResult::Refused;
    }

    QObject::connect(m_input, &QIODevice::readyRead, m_source, [this] {
        if (!m_input)
            return;
        const QByteArray samples = m_input->readAll();
        if (!samples.isEmpty() && m_handlers.audioReady)
            m_handlers.audioReady(samples);
    });
    QObject::connect(m_source, &QAudioSource::stateChanged, m_source, [this](QAudio::State state) {
        // A source stops by itself only when the device failed or went away.
        if (state != QAudio::StoppedState || !m_source || m_source->error() == QAudio::NoError)
            return;
        // Copied because close() empties m_handlers. It is called last, so the handler may itself
        // call close(), which then finds nothing to do.
        const std::function<void(bool)> ended = m_handlers.ended;
        close();
        if (ended)
            ended(true);
    });
    return OpenResult::Opened;
}

void MultimediaAudioInput::close()
{
    QAudioSource *source = m_source.data();
    // Cleared before the source is stopped, so a nested close() returns at once.
    m_source = nullptr;
    if (!source)
        return;
    if (QIODevice *input = m_input.data())
        input->disconnect(source);
    m_input = nullptr;
    m_handlers = {};
    // Disconnected before stop(), so the state change that stop() causes is not taken for a
    // failure.
    source->disconnect(source);
    source->stop();
    // Deleted later: close() may run inside one of the source's own signals.
    source->deleteLater();
}

// The plugin's entry point for the microphone (AudioEnginePlugin loads it).
extern "C" Q_DECL_EXPORT AudioInput *brimletMakeAudioInput()
{
    return new MultimediaAudioInput();
}
