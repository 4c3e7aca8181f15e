#pragma once

#include "Platform/Audio/AudioInput.h"

#include <QAudioDevice>
#include <QPointer>

class QAudioSource;
class QIODevice;

// The default audio input through Qt Multimedia (QAudioSource), asking the sound server for
// 16 kHz mono 16-bit so that it does any resampling. The default input is looked up when the
// input is made, so make it on the main thread, where Qt Multimedia keeps its device list.
class MultimediaAudioInput : public AudioInput
{
public:
    MultimediaAudioInput();
    ~MultimediaAudioInput() override;

    bool hasInput() const override;
    AudioCapture::OpenResult open(Handlers handlers) override;
    void close() override;

private:
    QAudioDevice m_device;
    QPointer<QAudioSource> m_source;
    QPointer<QIODevice> m_input;
    Handlers m_handlers;
};
