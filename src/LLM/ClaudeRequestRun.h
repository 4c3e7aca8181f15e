#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"
#include "LLM/ClaudeProvider.h"
#include "LLM/ClaudeStreamDecoder.h"
#include "Platform/Time/Clock.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <deque>

class QNetworkReply;

// One call of ClaudeProvider::stream(): fetches the key, sends the request (and its
// continuations), decodes the replies and queues the events until the reader takes them. It is
// driven by the network's signals, not by the reader, so it works from the moment stream()
// returns; the reader's generator owns it and disposes of it when dropped.
class ClaudeRequestRun : public QObject
{
public:
    struct Setup
    {
        QNetworkAccessManager *network = nullptr;
        ApiKeySource *keys = nullptr;
        QUrl endpoint;
        std::chrono::milliseconds idleTimeout {};
        Clock *clock = nullptr;
        ChatRequest request;
    };

    ClaudeRequestRun(Setup setup, CancelToken cancel);
    ~ClaudeRequestRun() override;

    void start();
    // Stops all work at once and deletes the run from the event loop.
    void dispose();

    bool hasEvent() const { return !m_events.empty(); }
    // Whether the reader may take the next event without waiting. Events that are already
    // queued are handed over directly, but not too many in a row: every so often the reader
    // waits for the event loop, so a reply read in one piece neither nests the reader's resumes
    // ever deeper nor keeps the loop from drawing.
    bool eventReadyInARow();
    static constexpr int MaxEventsInARow = 32;
    // Bytes of the stream read in one turn of the event loop: a reply that arrived faster than
    // it is read is read a slice per turn, so the loop draws in between.
    static constexpr qsizetype ReadSliceBytes = 16 * 1024;
    // Bytes the network may hold for the reader before it stops taking more from the socket: a
    // stream that arrives faster than it is read then waits in the kernel and the server, and
    // the process never grows a buffer of megabytes that the allocator keeps after the answer.
    static constexpr qsizetype ReadBufferBytes = 16 * ReadSliceBytes;
    static_assert(ReadBufferBytes > ClaudeProvider::MaxErrorBodyBytes,
                  "a refused request's body must be seen to go past its cap");
    ChatEvent takeEvent();

    // The reader waits for the next event; it is resumed from the event loop, never from inside
    // a network signal.
    void setWaiter(std::coroutine_handle<> waiter);
    void clearWaiter() { m_waiter = {}; }

    // Owning handle for the generator's frame.
    struct Disposer
    {
        void operator()(ClaudeRequestRun *run) const { run->dispose(); }
    };
    using Handle = std::unique_ptr<ClaudeRequestRun, Disposer>;

private:
    void keyArrived(const std::optional<QString> &key);
    void sendResponseRequest();
    void readyRead();
    // The next slice of a reply with more to read, on the next turn.
    void readSlice();
    void replyFinished();
    void responseComplete();
    void armIdleTimeout();
    void idleTimedOut();
    void cancel();

    void push(ChatEvent event);
    // Moves the events over and empties the list.
    void push(QList<ChatEvent> &events);
    void finish(ChatEvent terminal);
    void releaseReply();
    void wake();

    Setup m_setup;
    CancelToken m_cancel;
    QString m_key;
    ClaudeProvider::Settings m_settings;
    QJsonArray m_messages;
    int m_continuations = 0;

    QPointer<QNetworkReply> m_reply;
    std::optional<int> m_httpStatus;
    QByteArray m_errorBody;
    bool m_errorBodyCapped = false;
    ClaudeStreamDecoder m_decoder;
    // the events of one read, on their way to the queue: one list for every read, so that a long
    // reply does not make and fill a new one (hundreds of kilobytes) at each read
    QList<ChatEvent> m_decoded;
    QTimer m_nextSlice;
    // the reply ended while slices of it were still to be read
    bool m_endPending = false;
    // Moved on by the content of the reply, never by pings: a stream that only says it is
    // still there ends after the idle time-out all the same. One call waits for the deadline at a
    // time and waits again for the rest when the deadline moved meanwhile: a call scheduled anew
    // at each read would leave a timer per read of the last idle time-out on the main thread
    // (thousands in a long answer), and each turn of the event loop goes through them all.
    ScheduledCall m_idle;
    std::chrono::milliseconds m_idleDeadline {};
    void idleDue();

    std::deque<ChatEvent> m_events;
    bool m_finished = false;
    std::coroutine_handle<> m_waiter;
    bool m_wakeQueued = false;
    int m_eventsInARow = 0;
};
