/*
 * Turns the callbacks of the plugin's AudioInput into the signals of AudioCapture. The input may
 * be null when the plugin cannot be loaded; then hasInput() is false, open() refuses and close()
 * does nothing.
 */
#include "Platform/Audio/SystemAudioCapture.h"

#include "Platform/Audio/AudioEnginePlugin.h"
#include "Platform/Audio/AudioInput.h"

SystemAudioCapture::SystemAudioCapture(QObject *parent)
    : AudioCapture(parent)
    , m_input(AudioEnginePlugin::makeInput())
{
}

SystemAudioCapture::~SystemAudioCapture()
{
    // The callbacks hold this, so the input is stopped first.
    close();
}

bool SystemAudioCapture::hasInput() const
{
    return m_input && m_input->hasInput();
}

AudioCapture::OpenResult SystemAudioCapture::open()
{
    if (!m_input)
        return OpenResult::Refused;
    return m_input->open({[this](const QByteArray &samples) { Q_EMIT audioReady(samples); },
                          [this](bool failed) { Q_EMIT ended(failed); }});
}

void SystemAudioCapture::close()
{
    if (m_input)
        m_input->close();
}
