#pragma once

#include "Onboarding/Kit/DemoScriptRunner.h"
#include "Onboarding/Kit/DemoTime.h"
#include "Onboarding/Kit/DemoValue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

class DemoScenePlayer;

// The model behind one of the onboarding's demo scenes: the scene's state, the values its view
// animates, and the looping script that changes them, all on the scene's own clock. The clock
// moves only when it is advanced: by real time while the scene plays on screen (play()), by whole
// frames when the scenes are recorded, by chosen moments in tests. Nothing in a scene reads the
// wall clock, so a scene at a given moment always looks the same. The demo desktop's clock starts
// at a fixed moment, or, in the onboarding window, at the time the user's own clock shows.
//
// The view shows a frame whenever frameChanged() says something it binds to moved.
class DemoScene : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each demo scene's view makes its own model.")

    // the demo desktop's menu-bar clock
    Q_PROPERTY(QString clockText READ clockText NOTIFY frameChanged)
    // true: the desktop's clock shows the current date and time (and runs on with the scene);
    // false: it starts at clockOrigin(), as recordings and tests want, so a picture repeats
    Q_PROPERTY(
        bool showsCurrentTime READ showsCurrentTime WRITE setShowsCurrentTime NOTIFY frameChanged)

public:
    ~DemoScene() override;

    // The scene came on screen: its script starts from the first step and the clock follows
    // real time.
    Q_INVOKABLE void play();
    // Starts the script from the first step at the current moment, without following real time;
    // a script already running is cancelled first.
    Q_INVOKABLE void start();
    // The scene left the screen: the script is cancelled and the clock stops. What the scene
    // shows stays as it is.
    Q_INVOKABLE void stop();

    // Moves the clock forward to `to` (never back), running the script's steps that fall due and
    // bringing every animated value to that moment.
    void advanceTo(DemoTime to);
    DemoTime time() const { return m_time; }
    bool isRunning() const;
    bool isPlaying() const;

    QString clockText() const { return m_clockText; }
    bool showsCurrentTime() const { return m_showsCurrentTime; }
    void setShowsCurrentTime(bool shows);
    // The moment the demo desktop's clock shows when a scene starts, unless it shows the current
    // time; it runs on with the scene.
    static QDateTime clockOrigin();

Q_SIGNALS:
    void frameChanged();

protected:
    explicit DemoScene(QObject *parent = nullptr);

    // The scene's script, read at each start.
    virtual std::vector<DemoStep> script() = 0;
    // Effects that move with time on their own (a spinner, a pulse); true when one changed.
    virtual bool updateEffects(DemoTime now)
    {
        Q_UNUSED(now);
        return false;
    }

    // The moment of the step being run, or of the frame being drawn.
    DemoTime now() const { return m_time; }
    // Reads `value` at every frame.
    void animate(DemoValue &value) { m_values.push_back(&value); }
    // State the view shows changed in this frame.
    void touch() { m_touched = true; }

private:
    void refresh();

    DemoTime m_time {};
    std::unique_ptr<DemoScriptRunner> m_runner;
    std::unique_ptr<DemoScenePlayer> m_player;
    std::vector<DemoValue *> m_values;
    bool m_touched = false;
    bool m_showsCurrentTime = false;
    // what the desktop's clock shows at the scene's moment 0
    QDateTime m_clockStart = clockOrigin();
    QString m_clockText;
};
