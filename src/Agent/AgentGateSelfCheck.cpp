#include "AgentGateSelfCheck.h"

QCoro::Task<AgentGateSelfCheck::Report> AgentGateSelfCheck::run()
{
    // Until the agent's checks exist the gate cannot pass: it says so rather than reporting
    // success.
    co_return Report{false,
                     {QStringLiteral("FAIL agent self-check: 0 of 1 checks passed"),
                      QStringLiteral("FAIL agent: the personal agent's checks are not built yet")}};
}
