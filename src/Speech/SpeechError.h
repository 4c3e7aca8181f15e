#pragma once

#include <QString>

// Why voice input could not start, or why a capture broke off. The messages are shown to the
// user as they stand.
struct SpeechError
{
    enum class Kind {
        // No microphone, or it refused to open: the system withholds the microphone.
        Microphone,
        // No recogniser for the chosen language, or it failed.
        Unavailable,
        // The microphone opened but cannot give usable audio, or it failed during a capture.
        AudioEngine,
        // The speech engine's plugin could not be loaded; `detail` says why.
        EngineMissing,
    };

    Kind kind = Kind::Unavailable;
    QString detail {};

    QString localizedDescription() const;

    friend bool operator==(const SpeechError &, const SpeechError &) = default;
};
