#pragma once

#include <QCoroTask>
#include <QStringList>

// The personal agent's built-in self-check, run at start-up when BRIMLET_RUN_GATE is "1".
class AgentGateSelfCheck
{
public:
    struct Report {
        bool passed = false;
        QStringList lines; // the overall result first, then one line per check
    };

    static QCoro::Task<Report> run();
};
