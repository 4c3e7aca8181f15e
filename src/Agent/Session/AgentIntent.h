#pragma once

#include <QString>

// What kind of request one utterance is for the personal agent. The router never yields
// CaptureDump or QueryAgenda; they exist for their tool allowlists and the tool loop.
enum class AgentIntent {
    Assist, // a task-like request: capture, questions about tasks, reminders, facts
    Confirm, // save the open task proposals
    Refine, // change the open task proposals
    CaptureDump, // a plain dump of things to capture as tasks
    QueryAgenda, // a question about the agenda
    Remind, // set a reminder
    Complete, // mark a task done
    Chitchat, // not for the agent
};

// The case name as the tool loop reports it: "assist", "captureDump", …
QString agentIntentName(AgentIntent intent);
