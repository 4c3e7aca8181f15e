#include "PersonalAgentRuntime.h"

#include "Agent/Session/AgentSessionController.h"
#include "Agent/Tools/AgentToolContext.h"
#include "Agent/Records/FactStore.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Reminders/ReminderScheduler.h"
#include "Agent/Records/TaskStore.h"
#include "AgentAskHandoff.h"
#include "LLM/LLMProvider.h"
#include "Notch/Controller/NotchViewModel.h"

PersonalAgentRuntime::PersonalAgentRuntime(std::unique_ptr<LLMProvider> provider, QObject *parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_session(std::make_unique<AgentSessionController>(
          m_provider.get(), AgentToolContext {&ProposalDraftStore::shared(), &TaskStore::shared(),
                                      &FactStore::shared(), &ReminderScheduler::shared(),
                                      std::nullopt}))
    , m_handoff(std::make_unique<AgentAskHandoff>(m_session.get()))
{
}

PersonalAgentRuntime::~PersonalAgentRuntime() = default;

AgentIslandServices PersonalAgentRuntime::islandServices()
{
    return {TaskStore::shared(), ProposalDraftStore::shared(), ReminderScheduler::shared(),
            m_notificationAccess};
}

void PersonalAgentRuntime::attach(NotchViewModel *island)
{
    island->setAgentHandoff(m_handoff.get());
    connect(&ReminderScheduler::shared(), &ReminderScheduler::storeChangedByResponse,
            island->agentIslands(), &AgentIslands::reload);
}
