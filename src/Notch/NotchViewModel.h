/*
 * Declares the Qt object that holds the island's current screen, Idle at first. Callers steer it
 * through open, collapse, toggle and focusTaskFromNotification and read the result from state();
 * listeners follow it through stateChanged.
 */
#pragma once

#include "NotchGeometry.h"

#include <QObject>

class LLMProvider;
class SpeechEngine;

// The island's main-thread controller.
// (First cut: the operations the start-up code calls; the island work fills it in.)
class NotchViewModel : public QObject
{
    Q_OBJECT

public:
    enum class IslandState {
        Idle,
        Listening,
        Thinking,
        Answering,
        History,
        Apps,
        MiniApp,
        Tasks,
        Calendar,
        Proposals,
    };
    Q_ENUM(IslandState)

    NotchViewModel(const NotchGeometry &geometry, LLMProvider *provider, SpeechEngine *speechEngine,
                   QObject *parent = nullptr);

    IslandState state() const { return m_state; }
    void open();
    void collapse();
    void toggle();
    void focusTaskFromNotification(const QString &taskId);
    void startClaudeBridgeIfNeeded();
    void stopClaudeBridge();

Q_SIGNALS:
    void stateChanged();

private:
    // Private, so other classes change the screen through the operations above.
    void setState(IslandState state);

    NotchGeometry m_geometry;
    // Plain pointers, so forward declarations are enough for this header.
    LLMProvider *m_provider = nullptr;
    SpeechEngine *m_speechEngine = nullptr;
    IslandState m_state = IslandState::Idle;
};
