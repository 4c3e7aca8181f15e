/*
 * Counts down to the web engine's start while the island rests, then works through its preparation
 * piece by piece. The start of a rest and the pin and activity signals lead to reconsider(), which
 * sets the single countdown; start() and prepare() run from it and set the next one.
 * rememberOpened() carries the sign of use to the next run through the defaults.
 */
#include "MiniAppEngineWarmup.h"

#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/MiniAppPinStore.h"
#include "Platform/Files/Defaults.h"

MiniAppEngineWarmup::MiniAppEngineWarmup(MiniAppEngineStarting &engine, Defaults &defaults,
                                         MiniAppPinStore &pins, MiniAppActivityStore &activities,
                                         Clock &clock, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_defaults(defaults)
    , m_pins(pins)
    , m_activities(activities)
    , m_clock(clock)
    , m_enabled(defaults.boolValue(EnabledKey, true))
    , m_openedLastRun(defaults.boolValue(OpenedLastRunKey))
{
    if (m_openedLastRun)
        m_defaults.remove(OpenedLastRunKey); // this run says again whether it opened one
    connect(&m_pins, &MiniAppPinStore::pinnedIdsChanged, this, [this] { reconsider(AfterClose); });
    connect(&m_activities, &MiniAppActivityStore::activitiesChanged, this,
            [this] { reconsider(AfterClose); });
}

MiniAppEngineWarmup::~MiniAppEngineWarmup()
{
    rememberOpened();
}

bool MiniAppEngineWarmup::hasSignOfUse() const
{
    return m_openedThisRun || m_openedLastRun || !m_pins.pinnedIds().isEmpty()
        || !m_activities.activities().isEmpty();
}

void MiniAppEngineWarmup::setIslandResting(bool resting)
{
    if (resting == m_resting)
        return;
    m_resting = resting;
    if (!resting) {
        m_countdown.cancel();
        return;
    }
    rememberOpened();
    // With an untried engine, the first rest leads to a start after 5000 ms and a first piece at
    // about 5100 ms; later rests take 3000 and 3100.
    reconsider(m_restedYet ? AfterClose : AfterStart);
    m_restedYet = true;
}

void MiniAppEngineWarmup::noteAppOpened()
{
    m_openedThisRun = true;
    if (m_resting)
        rememberOpened();
}

void MiniAppEngineWarmup::reconsider(std::chrono::milliseconds delay)
{
    // A pending countdown is left alone, so a burst of pin or activity changes cannot keep pushing
    // the start back.
    if (!m_enabled || !m_resting || m_countdown.isPending() || !hasSignOfUse())
        return;
    if (!m_engine.hasTriedEngine())
        m_countdown = m_clock.schedule(delay, this, [this] { start(); });
    else if (!m_engine.isPrepared())
        m_countdown = m_clock.schedule(delay, this, [this] { prepare(); });
}

void MiniAppEngineWarmup::start()
{
    // the signs and the island's rest are followed as they change; the engine may have started
    // on an open meanwhile
    if (!m_resting || !hasSignOfUse())
        return;
    if (!m_engine.hasTriedEngine())
        m_engine.startEngine();
    if (!m_engine.isPrepared())
        m_countdown = m_clock.schedule(StepGap, this, [this] { prepare(); });
}

void MiniAppEngineWarmup::prepare()
{
    // The chain ends when no piece is left or the rest is over; reconsider() takes it up again on
    // a later rest.
    if (m_resting && m_engine.prepareNextStep())
        m_countdown = m_clock.schedule(StepGap, this, [this] { prepare(); });
}

void MiniAppEngineWarmup::rememberOpened()
{
    // Written at most once per run, however many apps open.
    if (!m_openedThisRun || m_openedRemembered)
        return;
    m_openedRemembered = true;
    m_defaults.setValue(OpenedLastRunKey, true);
}
