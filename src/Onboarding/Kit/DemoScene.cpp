#include "DemoScene.h"

#include "Platform/Time/Clock.h"

#include <QAbstractAnimation>
#include <QLocale>

#include <chrono>

// Advances a scene's clock with real time while the scene is on screen. It is an animation of
// Qt's animation timer, so the clock moves in step with the frames the window draws.
class DemoScenePlayer : public QAbstractAnimation
{
public:
    explicit DemoScenePlayer(DemoScene *scene)
        : m_scene(scene)
    {
    }

    void playFrom(DemoTime at)
    {
        m_from = at;
        start();
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override
    {
        m_scene->advanceTo(m_from + std::chrono::milliseconds(currentTime));
    }

private:
    DemoScene *m_scene;
    DemoTime m_from {};
};

namespace {

std::chrono::milliseconds inMilliseconds(DemoTime time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time);
}

// The menu bar's clock: short weekday, hour without a leading zero, minutes.
QString menuBarClock(const QDateTime &time)
{
    return QLocale().toString(time, QStringLiteral("ddd H:mm"));
}

} // namespace

DemoScene::DemoScene(QObject *parent)
    : QObject(parent)
    , m_player(std::make_unique<DemoScenePlayer>(this))
    , m_clockText(menuBarClock(m_clockStart))
{
}

DemoScene::~DemoScene()
{
    m_player->stop();
}

QDateTime DemoScene::clockOrigin()
{
    // A weekday morning: the desktop's clock reads the same in every recording.
    return QDateTime(QDate(2025, 12, 9), QTime(9, 41));
}

void DemoScene::setShowsCurrentTime(bool shows)
{
    if (shows == m_showsCurrentTime)
        return;
    m_showsCurrentTime = shows;
    // the current time at the scene's moment now: it runs on with the scene's clock, which
    // follows real time while the scene plays on screen
    m_clockStart
        = shows ? Clock::shared().now().addMSecs(-inMilliseconds(m_time).count()) : clockOrigin();
    m_touched = true;
    refresh();
}

bool DemoScene::isRunning() const
{
    return m_runner && m_runner->isRunning();
}

bool DemoScene::isPlaying() const
{
    return m_player->state() == QAbstractAnimation::Running;
}

void DemoScene::play()
{
    start();
    m_player->playFrom(m_time);
}

void DemoScene::start()
{
    if (m_runner)
        m_runner->cancel(m_time);
    m_runner = std::make_unique<DemoScriptRunner>(script(), [this](DemoTime at) { m_time = at; });
    m_runner->start(m_time);
    refresh();
}

void DemoScene::stop()
{
    m_player->stop();
    if (m_runner)
        m_runner->cancel(m_time);
    refresh();
}

void DemoScene::advanceTo(DemoTime to)
{
    if (to < m_time)
        return;
    if (m_runner)
        m_runner->advanceTo(to);
    m_time = to;
    refresh();
}

void DemoScene::refresh()
{
    bool changed = std::exchange(m_touched, false);
    for (DemoValue *value : m_values)
        changed = value->update(m_time) || changed;
    changed = updateEffects(m_time) || changed;
    const QString clock = menuBarClock(m_clockStart.addMSecs(inMilliseconds(m_time).count()));
    if (clock != m_clockText) {
        m_clockText = clock;
        changed = true;
    }
    if (changed)
        Q_EMIT frameChanged();
}
