#include "NotchViewModel.h"

NotchViewModel::NotchViewModel(const NotchGeometry &geometry, LLMProvider *provider,
                               SpeechEngine *speechEngine, QObject *parent)
    : QObject(parent)
    , m_geometry(geometry)
    , m_provider(provider)
    , m_speechEngine(speechEngine)
{
}

void NotchViewModel::open()
{
    if (m_state == IslandState::Idle)
        setState(IslandState::Listening);
}

void NotchViewModel::collapse()
{
    setState(IslandState::Idle);
}

void NotchViewModel::toggle()
{
    if (m_state == IslandState::Idle)
        open();
    else
        collapse();
}

void NotchViewModel::focusTaskFromNotification(const QString &)
{
    setState(IslandState::Tasks);
}

void NotchViewModel::startClaudeBridgeIfNeeded() {}

void NotchViewModel::stopClaudeBridge() {}

void NotchViewModel::setState(IslandState state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}
