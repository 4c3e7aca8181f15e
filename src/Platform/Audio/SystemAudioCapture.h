#pragma once

#include "Platform/Audio/AudioCapture.h"

#include <memory>

class AudioInput;

// Records the default audio input through the audio engine plugin (AudioEnginePlugin), which
// asks the sound server for 16 kHz mono 16-bit so that it does any resampling. The plugin is
// loaded and the default input looked up when the capture is made, so make it on the main
// thread, where Qt Multimedia keeps its device list; open() may then run on a worker thread.
// Without the plugin the capture has no input.
class SystemAudioCapture : public AudioCapture
{
    Q_OBJECT

public:
    explicit SystemAudioCapture(QObject *parent = nullptr);
    ~SystemAudioCapture() override;

    bool hasInput() const override;
    OpenResult open() override;
    void close() override;

private:
    std::unique_ptr<AudioInput> m_input;
};
