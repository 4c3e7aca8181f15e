#pragma once

#include "Platform/Audio/AudioCapture.h"

#include <memory>

// Records the default audio input through Qt Multimedia (QAudioSource), asking the sound server
// for 16 kHz mono 16-bit so that it does any resampling. The default input is looked up when the
// capture is made, so make it on the main thread, where Qt Multimedia keeps its device list;
// open() may then run on a worker thread.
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
    struct Private;
    std::unique_ptr<Private> d;
};
