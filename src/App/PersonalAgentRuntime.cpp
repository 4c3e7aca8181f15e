/*
 * Joins the agent to the island. The hand-off exists from construction but holds only a callback
 * to session(), so the provider and the session are built on the first call of that callback and
 * reused from then on. The stores and the scheduler are shared objects used by reference, while
 * the provider, session, hand-off and notification access belong to this object.
 */
#include "PersonalAgentRuntime.h"

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/FactStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderScheduler.h"
#include "Agent/Session/AgentSessionController.h"
#include "Agent/Tools/AgentToolContext.h"
#include "AgentAskHandoff.h"
#include "LLM/LLMProvider.h"
#include "Notch/Controller/NotchViewModel.h"

PersonalAgentRuntime::PersonalAgentRuntime(ProviderFactory makeProvider, QObject *parent)
    : QObject(parent)
    , m_makeProvider(std::move(makeProvider))
    , m_handoff(std::make_unique<AgentAskHandoff>([this] { return session(); }))
{
}

// Defined here because deleting the unique_ptr members needs the full types, which the header only
// declares.
PersonalAgentRuntime::~PersonalAgentRuntime() = default;

AgentSessionController *PersonalAgentRuntime::session()
{
    if (!m_session) {
        // The session takes a bare pointer to the provider, so the provider is made first. It is
        // also declared before the session, which makes the session go first on destruction.
        m_provider = m_makeProvider();
        m_session = std::make_unique<AgentSessionController>(
            m_provider.get(),
            AgentToolContext {&ProposalDraftStore::shared(), &TaskStore::shared(),
                              &FactStore::shared(), &ReminderScheduler::shared(), std::nullopt});
    }
    return m_session.get();
}

AgentIslandServices PersonalAgentRuntime::islandServices()
{
    return {TaskStore::shared(), ProposalDraftStore::shared(), ReminderScheduler::shared(),
            m_notificationAccess};
}

AskAgentHandoff *PersonalAgentRuntime::handoff() const
{
    return m_handoff.get();
}

void PersonalAgentRuntime::attach(NotchViewModel *island)
{
    island->askPipeline()->setAgentHandoff(m_handoff.get());
    connect(&ReminderScheduler::shared(), &ReminderScheduler::storeChangedByResponse,
            island->agentIslands(), &AgentIslands::reload);
}
