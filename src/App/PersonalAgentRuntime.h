#pragma once

#include "DesktopNotificationAccess.h"
#include "Notch/Controller/AgentIslands.h"

#include <QObject>

#include <functional>
#include <memory>

class AgentAskHandoff;
class AgentSessionController;
class AskAgentHandoff;
class LLMProvider;
class NotchViewModel;

// The personal agent as the running program has it: its session (with a model client of its
// own) over the shared task, fact and draft stores and the reminder scheduler, the hand-off the
// island's ask goes through, and what the island's agent screens stand on. The session, its model
// client and the fact store only it reads are made when the first utterance reaches the agent, so
// the program's start makes none of them.
class PersonalAgentRuntime : public QObject
{
    Q_OBJECT

public:
    using ProviderFactory = std::function<std::unique_ptr<LLMProvider>()>;

    explicit PersonalAgentRuntime(ProviderFactory makeProvider, QObject *parent = nullptr);
    ~PersonalAgentRuntime() override;

    // The shared stores, the program's reminder scheduler and the desktop's notification answer.
    AgentIslandServices islandServices();
    // What the island's questions go to first (while the agent is switched on).
    AskAgentHandoff *handoff() const;
    // Questions of the island go to the agent first (while it is switched on); a reminder's
    // answer that changed tasks (done, snooze, disarm) shows in the island's agent screens.
    void attach(NotchViewModel *island);

private:
    AgentSessionController *session();

    ProviderFactory m_makeProvider;
    std::unique_ptr<LLMProvider> m_provider;
    DesktopNotificationAccess m_notificationAccess;
    std::unique_ptr<AgentSessionController> m_session;
    std::unique_ptr<AgentAskHandoff> m_handoff;
};
