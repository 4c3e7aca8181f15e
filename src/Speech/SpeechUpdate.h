#pragma once

#include <QString>

// What the recogniser has heard in the current capture.
struct SpeechUpdate
{
    // The best transcription of everything said so far in this capture.
    QString text;
    // True on the capture's last result; the updates end after it.
    bool isFinal = false;

    friend bool operator==(const SpeechUpdate &, const SpeechUpdate &) = default;
};
