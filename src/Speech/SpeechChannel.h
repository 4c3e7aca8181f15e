#pragma once

#include "Speech/SpeechError.h"
#include "Speech/SpeechUpdate.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// The producer's end of one capture's updates, on the main thread: an engine (or a test's fake
// engine) pushes updates and finishes it once; a SpeechCapture reads them. Buffering has no
// limit, so a slow reader never loses an update.
class SpeechChannel : public QObject
{
    Q_OBJECT

public:
    SpeechChannel() = default;
    // Calls the abandon handler when the readers let go before the channel finished.
    ~SpeechChannel() override;

    // Ignored once finished.
    void push(const SpeechUpdate &update);
    // Ends the updates, with the error that broke the capture off, if one did. Later calls are
    // ignored.
    void finish(std::optional<SpeechError> error = std::nullopt);

    bool isFinished() const { return m_finished; }
    std::optional<SpeechError> error() const { return m_error; }
    // The oldest update not yet read.
    std::optional<SpeechUpdate> take();

    // Told when the last reader dropped the capture while it was still running, so the producer
    // can stop listening.
    void setAbandonHandler(std::function<void()> handler);

Q_SIGNALS:
    void changed();

private:
    QList<SpeechUpdate> m_pending;
    std::optional<SpeechError> m_error;
    std::function<void()> m_abandonHandler;
    bool m_finished = false;
};
