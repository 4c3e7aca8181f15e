#pragma once

#include "Speech/SpeechCapture.h"

#include <QCoroTask>
#include <QObject>

// Voice input's recogniser as the island sees it. Used on the main thread.
//
// start() first ends any capture in progress (its updates end before the new capture's begin),
// then starts listening and gives back the new capture: its updates carry the transcription so
// far, each replacing the last, and end after a final update (the speaker fell silent, the input
// ran out, or stop() was called) or when the capture breaks off with an error. stop() ends the
// capture in progress; it is harmless while idle. Calls take effect in the order they are made,
// so a stop() made while a start() is still under way stops that capture.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<SpeechCapture> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};
