#pragma once

#include "Platform/Time/Clock.h"

#include <QObject>
#include <chrono>

class Defaults;
class MiniAppActivityStore;
class MiniAppPinStore;

// The web engine as the warm-up starts it (MiniAppWebRuntime).
class MiniAppEngineStarting
{
public:
    virtual ~MiniAppEngineStarting() = default;
    // Whether the engine was started or could not be: either way it is not tried again.
    virtual bool hasTriedEngine() const = 0;
    virtual void startEngine() = 0;
    // Does one more piece of what the first app's view needs once the engine started (see
    // MiniAppWebRuntime::prepareNextStep); whether any is left.
    virtual bool prepareNextStep() = 0;
    // Whether nothing is left to prepare (also when the engine could not start).
    virtual bool isPrepared() const = 0;
};

// Starts the web engine before the first app opens, for a user who has shown they use apps: an
// app opened in this run or the last one, an app pinned to the ask home, or a live activity. The
// engine's start holds the main thread for a few hundred milliseconds; started on the open, every
// frame of the opening island waits for it. Started here, it holds the thread while the island is
// closed and at rest (no screen, no closing animation, no answer streaming in, no pointer over the
// pill) and has been so for a while: AfterStart once the program's services started (past the
// launch flash and the preparation of the island's first open), AfterClose after the island last
// closed (its closing animation over, and a user who closes the island seldom opens it again at
// once). Without any sign of use the engine waits for the first open, as it always did: it costs
// memory (see the README) that a user who never opens an app should not pay.
//
// Once the engine runs, what the first app's view needs is prepared in later turns, one piece a
// turn StepGap apart (MiniAppEngineStarting::prepareNextStep), on the same rest: the first open
// then costs what later ones do. A rest that ends halts the pieces; the next goes on with them
// AfterClose after it began. An open meanwhile takes the rest itself, between its own frames.
//
// Whether an app opened is remembered in the defaults for the next run only: the run after one
// without any app opened starts the engine on the open again. "miniApp.engine.startWhenIdle" set
// to false in the defaults turns the warm-up off.
class MiniAppEngineWarmup : public QObject
{
    Q_OBJECT

public:
    static inline const QString OpenedLastRunKey = QStringLiteral("miniApp.engine.openedLastRun");
    static inline const QString EnabledKey = QStringLiteral("miniApp.engine.startWhenIdle");
    static constexpr std::chrono::milliseconds AfterStart {5000};
    static constexpr std::chrono::milliseconds AfterClose {3000};
    // Between the pieces of the first view's preparation: a few frames, so that no two of them
    // fall into one.
    static constexpr std::chrono::milliseconds StepGap {100};

    // Reads (and clears, for the run after this one) whether an app opened in the last run. Until
    // told otherwise the island counts as open.
    MiniAppEngineWarmup(MiniAppEngineStarting &engine, Defaults &defaults, MiniAppPinStore &pins,
                        MiniAppActivityStore &activities, Clock &clock = Clock::shared(),
                        QObject *parent = nullptr);
    ~MiniAppEngineWarmup() override;

    // The island closed with nothing going on in it (true), or anything else (false).
    void setIslandResting(bool resting);
    // An app opened; the next run is told when the island is next at rest, or as the program
    // ends (not now: the open's own frames should not wait for a file write).
    void noteAppOpened();

    // Whether the engine is to start at the next idle moment, and whether one is counted down
    // (to the start or to the next piece of the preparation).
    bool hasSignOfUse() const;
    bool isCountingDown() const { return m_countdown.isPending(); }

private:
    void reconsider(std::chrono::milliseconds delay);
    void start();
    void prepare();
    void rememberOpened();

    MiniAppEngineStarting &m_engine;
    Defaults &m_defaults;
    MiniAppPinStore &m_pins;
    MiniAppActivityStore &m_activities;
    Clock &m_clock;
    ScheduledCall m_countdown;
    bool m_enabled = true;
    bool m_openedLastRun = false;
    bool m_openedThisRun = false;
    bool m_openedRemembered = false;
    bool m_resting = false;
    bool m_restedYet = false;
};
