#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>

// Gives back to the system the pages of freed memory the allocator still holds after a burst of
// allocations (a long answer streamed in and laid out: its pieces are freed, but the heap keeps
// their pages, scattered between what lives on).
//
// The walk over every arena's free memory takes tens of milliseconds after such a burst, and
// while it walks an arena a thread that allocates from it waits. So it runs on a thread of its
// own, and only once it is owed and the owner says the program is at rest (nothing to draw, no
// stream) and has stayed so for `quietMs`: then no frame waits for it. A trim owed while one runs
// follows it.
class HeapTrim : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultQuietMs = 1000;

    explicit HeapTrim(int quietMs = defaultQuietMs, QObject *parent = nullptr);
    ~HeapTrim() override;

    // Something large was freed, or is about to be: a trim is due at the next rest.
    void owe();
    void setResting(bool resting);

    bool isOwed() const { return m_owed; }
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // A trim has run (delivered on the owner's thread once it ended).
    void trimmed();

private:
    void follow();
    void start();
    void finished();

    QTimer m_quiet;
    QThreadPool m_pool;
    bool m_owed = false;
    bool m_resting = false;
    bool m_running = false;
};
