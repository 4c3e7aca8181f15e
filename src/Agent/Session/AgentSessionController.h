#pragma once

#include "Agent/Session/AgentSessionOutcome.h"
#include "Agent/Tools/AgentToolContext.h"
#include "Agent/Tools/AgentToolLoopResult.h"
#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"

#include <QCoroTask>
#include <QObject>

class LLMProvider;

// The personal agent's entry for one utterance from the island (and for "confirm" from the
// proposals sheet). Routes it: confirmations, refinements, completions and reminders are answered
// locally from the task store; other task-like requests go to the model's tool loop; the rest is
// handed back to the island. Model replies that are empty or talk about the user interface
// instead of the tasks are replaced by a local agenda summary. Main thread; no state between
// utterances beyond what the stores keep.
class AgentSessionController : public QObject
{
    Q_OBJECT

public:
    // `provider` and everything in `context` must outlive the controller.
    AgentSessionController(LLMProvider *provider, AgentToolContext context,
                           QObject *parent = nullptr);

    // Never fails: failures come back as Message (or as an answer that shows them with the
    // agenda). With the agent switched off every utterance is NotHandled. Once `cancel` is
    // cancelled the model stream ends, no further tool runs and the outcome is NotHandled: a
    // superseded run changes neither the draft nor the stores from then on.
    QCoro::Task<AgentSessionOutcome> handle(QString utterance, QList<ChatMessage> priorMessages,
                                            CancelToken cancel = CancelToken());

    static constexpr int AgendaItemLimit = 12;
    static constexpr int AgendaOverdueLimit = 5;

private:
    QCoro::Task<AgentSessionOutcome> confirm();
    AgentSessionOutcome refine(const QString &utterance);
    AgentSessionOutcome complete(const QString &utterance);
    QCoro::Task<AgentSessionOutcome> remind(QString utterance, QList<ChatMessage> priorMessages,
                                            CancelToken cancel);
    QCoro::Task<AgentSessionOutcome>
    runToolLoop(QString utterance, QList<ChatMessage> priorMessages, CancelToken cancel);
    AgentSessionOutcome outcomeOf(const AgentToolLoopResult &result,
                                  const QString &utterance) const;
    QString agendaSummary(const QString &utterance) const;

    LLMProvider *m_provider;
    AgentToolContext m_context;
};
