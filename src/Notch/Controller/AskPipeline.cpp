#include "AskPipeline.h"

#include "Agent/Session/PersonalAgentFeature.h"
#include "AnswerLinkPreview.h"
#include "AskAgentHandoff.h"
#include "AskConversation.h"
#include "AskDraft.h"
#include "AskWidgetTools.h"
#include "IslandNavigation.h"
#include "LLM/LLMProvider.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "Platform/Process/AppEvents.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/EventLoopTurn.h"
#include "Widgets/StructuredWidgetIntent.h"

#include <QCoroAsyncGenerator>
#include <QPointer>
#include <utility>

using Transition = IslandTransitions::Transition;

AskPipeline::AskPipeline(IslandNavigation &navigation, AskDraft &draft, LLMProvider *provider,
                         LinkPreviewMetaCache &linkPreviews, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_draft(draft)
    , m_provider(provider)
    , m_linkPreview(std::make_unique<AnswerLinkPreview>(*this, linkPreviews))
{
    // The field keeps its text: the run puts the question there and the answer screen empties it.
    connect(&m_draft, &AskDraft::submitted, this, &AskPipeline::ask);
    // one frame of a 60 Hz display
    m_answerFlush.setInterval(16);
    m_answerFlush.setSingleShot(true);
    m_answerFlush.setTimerType(Qt::PreciseTimer);
    connect(&m_answerFlush, &QTimer::timeout, this, &AskPipeline::flushAnswer);
}

AskPipeline::~AskPipeline()
{
    // A run waiting for the model or a card wakes up later, finds the pipeline gone and stops.
    m_task.cancel();
}

bool AskPipeline::isBackgroundAsk() const
{
    const std::optional<IslandState> closed = m_navigation.collapsedFromScreen();
    return m_navigation.isAskChromeCollapsed()
        && (m_navigation.backgroundAskPending() || closed == IslandState::Thinking
            || closed == IslandState::Answering);
}

void AskPipeline::ask(const QString &question)
{
    // A widget question always gets the model with the card tool, even with the agent on; a
    // to-do that only looks like a name, a word or a show title is the agent's.
    const bool agentOn = PersonalAgentFeature::isEnabled();
    const bool ordinary = !agentOn
        || StructuredWidgetIntent::classify(question,
                                            StructuredWidgetIntent::TaskCaptures::LeftToAgent)
               .has_value();
    startRun(question, ordinary ? Route::Ask : Route::Agent);
}

void AskPipeline::startRun(const QString &question, Route route)
{
    m_task.cancel();
    m_task = CancelToken();
    m_runID = QUuid::createUuid();
    const QUuid id = m_runID;

    {
        const IslandNavigation::SizeChange change(m_navigation);
        // A question asked on the answer screen is a follow-up in the same session.
        if (!m_navigation.answerVisible()) {
            setAnswerCameFromHistory(false);
            m_askSessionId = QUuid::createUuid();
        }
        setQuestion(question);
        m_draft.setText(question);
        setAnswer(QString());
        setAnswerSources({});
        setWidgetCard(std::nullopt);
        setStatus(std::nullopt);
        setErrorMessage(std::nullopt);
        m_navigation.resetMeasuredAnswerHeight();
        clearLinkPreview();
        setStreaming(true);
        m_navigation.switchScreenQuietly(IslandState::Thinking);
    }

    if (route == Route::Agent)
        runAgentOrAsk(question, id);
    else
        runStructuredWidgetOrAsk(question, id);
}

QCoro::Task<> AskPipeline::runAgentOrAsk(QString utterance, QUuid id)
{
    QPointer<AskPipeline> self(this);
    AgentHandoffOutcome outcome = AgentHandoffOutcome::notHandled();
    if (m_agentHandoff) {
        // The run's token: whatever supersedes the run stops the agent's model stream and tools.
        outcome = co_await m_agentHandoff->handle(utterance, m_messages, m_task);
        if (!self || m_runID != id)
            co_return;
    }
    if (outcome.kind == AgentHandoffOutcome::Kind::NotHandled) {
        co_await runStructuredWidgetOrAsk(utterance, id);
        co_return;
    }
    applyAgentOutcome(utterance, outcome);
}

void AskPipeline::applyAgentOutcome(const QString &utterance, const AgentHandoffOutcome &outcome)
{
    const IslandNavigation::SizeChange change(m_navigation);
    setStreaming(false);
    setStatus(std::nullopt);
    switch (outcome.kind) {
    case AgentHandoffOutcome::Kind::Answer:
        m_draft.clear();
        presentHostAgentAnswer(utterance, outcome.text);
        m_navigation.reloadTaskModels(); // the agent may have changed tasks
        return;
    case AgentHandoffOutcome::Kind::Message:
        setErrorMessage(outcome.text);
        m_navigation.showScreen(IslandState::Listening, Transition::Resize, true);
        m_draft.giveBack(m_question);
        return;
    case AgentHandoffOutcome::Kind::ProposalsDrafted:
        m_draft.clear();
        m_navigation.showScreen(IslandState::Proposals, Transition::Resize, true);
        return;
    case AgentHandoffOutcome::Kind::TasksSaved:
        m_draft.clear();
        m_navigation.reloadTaskModels();
        m_navigation.showTasks();
        return;
    case AgentHandoffOutcome::Kind::NotHandled:
        return;
    }
}

void AskPipeline::confirmProposals()
{
    m_task.cancel();
    m_task = CancelToken();
    m_runID = QUuid::createUuid();
    setErrorMessage(std::nullopt);
    setStreaming(true);
    setStatus(savingStatus);
    runConfirmation(m_runID);
}

QCoro::Task<> AskPipeline::runConfirmation(QUuid id)
{
    QPointer<AskPipeline> self(this);
    AgentHandoffOutcome outcome = AgentHandoffOutcome::notHandled();
    if (m_agentHandoff) {
        // With proposals open, the agent takes "confirm" without a conversation as saving them.
        outcome = co_await m_agentHandoff->handle(confirmUtterance, {}, m_task);
        if (!self || m_runID != id)
            co_return;
    }
    applyConfirmationOutcome(outcome);
}

void AskPipeline::applyConfirmationOutcome(const AgentHandoffOutcome &outcome)
{
    const IslandNavigation::SizeChange change(m_navigation);
    setStreaming(false);
    setStatus(std::nullopt);
    switch (outcome.kind) {
    case AgentHandoffOutcome::Kind::TasksSaved:
        m_draft.clear();
        m_navigation.reloadTaskModels();
        m_navigation.showTasks();
        return;
    case AgentHandoffOutcome::Kind::Message:
        setErrorMessage(outcome.text);
        m_navigation.reloadTaskModels(); // some proposals may have been saved before it stopped
        m_navigation.showScreen(IslandState::Proposals, Transition::Resize, true);
        return;
    case AgentHandoffOutcome::Kind::Answer: // an answer's text has no place on the proposals
    case AgentHandoffOutcome::Kind::ProposalsDrafted:
    case AgentHandoffOutcome::Kind::NotHandled:
        m_navigation.showScreen(IslandState::Proposals, Transition::Resize, true);
        return;
    }
}

void AskPipeline::presentHostAgentAnswer(const QString &question, const QString &answer)
{
    setQuestion(question);
    setAnswer(answer);
    setAnswerSources({});
    setWidgetCard(std::nullopt);
    clearLinkPreview();

    m_messages.append(ChatMessage::user(question));
    // An empty reply is stored in the history but never sent back: the API refuses an empty
    // assistant turn, and every later question of the topic would fail.
    if (!UnicodeText::isBlank(answer))
        m_messages.append(ChatMessage::assistant(answer));
    Q_EMIT answerToStore(HistoryEntry::make(question, answer, {}, std::nullopt, m_askSessionId));
    m_draft.clear();

    if (isBackgroundAsk()) {
        signalBackgroundAskReady();
        return;
    }
    m_navigation.setBackgroundAskPending(false);
    m_navigation.switchScreenQuietly(IslandState::Answering);
}

QCoro::Task<> AskPipeline::runStructuredWidgetOrAsk(QString question, QUuid id)
{
    ensureUserMessage(question);
    if (m_runID != id)
        co_return;
    ChatRequest request;
    request.messages = AskConversation::latestExchanges(m_messages);
    if (m_widgetTools)
        request.tools = m_widgetTools->tools();
    request.allowWebSearch = true;
    co_await run(std::move(request), id);
}

void AskPipeline::ensureUserMessage(const QString &question)
{
    m_messages = AskConversation::withQuestion(std::move(m_messages), question);
}

QCoro::Task<> AskPipeline::run(ChatRequest request, QUuid id)
{
    QPointer<AskPipeline> self(this);
    if (m_runID != id)
        co_return;
    if (!m_provider) {
        failRun(LLMError::network(QStringLiteral("No model client is set up.")));
        co_return;
    }
    const CancelToken cancel = m_task;
    const int turnLimit = request.tools.isEmpty() ? 1 : askTurnLimit;
    // Tool calls and their results go into this copy only: the topic's conversation keeps just
    // the questions and the final answers.
    QList<ChatMessage> conversation = request.messages;

    for (int turn = 1;; ++turn) {
        const QString baseText = m_answer;
        // The turn's text is the answer's end until a tool call comes; from then on the turn's
        // text is kept here (a long answer is not held twice while it streams).
        QString turnText;
        QList<LLMToolCall> pendingCalls;
        std::optional<LLMError> failure;

        ChatRequest turnRequest = request;
        turnRequest.messages = conversation;
        QCoro::AsyncGenerator<ChatEvent> events
            = m_provider->stream(std::move(turnRequest), cancel);
        QCORO_FOREACH(const ChatEvent &event, events)
        {
            if (!self || m_runID != id)
                co_return;
            switch (event.kind) {
            case ChatEvent::Kind::TextDelta:
                if (!pendingCalls.isEmpty()) {
                    turnText += event.text; // text after a tool call is only collected
                    break;
                }
                appendAnswerText(event.text); // the answer is base text + turn text
                break;
            case ChatEvent::Kind::Citation:
                mergeSources({event.citation});
                m_linkPreview->warmProbe();
                break;
            case ChatEvent::Kind::Status:
                setStatus(event.text);
                break;
            case ChatEvent::Kind::ToolUse: {
                pendingCalls.append(event.toolCall);
                if (pendingCalls.size() > 1)
                    break;
                // The turn's text so far leaves the screen while the card loads.
                flushAnswer();
                const IslandNavigation::SizeChange change(m_navigation);
                turnText = m_answer.sliced(baseText.size());
                setAnswer(baseText);
                m_navigation.resetMeasuredAnswerHeight();
                if (UnicodeText::isBlank(baseText) && !isBackgroundAsk())
                    m_navigation.switchScreenQuietly(IslandState::Thinking);
                break;
            }
            case ChatEvent::Kind::Failed:
                failure = event.error;
                break;
            case ChatEvent::Kind::TurnFinished:
            case ChatEvent::Kind::Done:
                break;
            }
        }
        if (!self || m_runID != id)
            co_return;
        if (failure) {
            // Only our own cancellation ends a run quietly; a stream cut off from elsewhere (the
            // model client going away) is a failure to show, not an answer to store.
            if (failure->kind == LLMError::Kind::Cancelled && cancel.isCancelled())
                finish(id);
            else
                failRun(*failure);
            co_return;
        }
        if (pendingCalls.isEmpty()) {
            finish(id); // the answer holds the turn's text already
            co_return;
        }

        {
            const IslandNavigation::SizeChange change(m_navigation);
            setAnswer(baseText);
            conversation.append(ChatMessage::assistant(turnText, pendingCalls));
            setStatus(loadingCardStatus);
            if (!isBackgroundAsk())
                m_navigation.switchScreenQuietly(IslandState::Thinking);
        }
        for (const LLMToolCall &call : std::as_const(pendingCalls)) {
            if (m_runID != id)
                co_return;
            AskWidgetTools::Outcome outcome;
            if (m_widgetTools) {
                outcome = co_await m_widgetTools->execute(call, cancel);
                if (!self || m_runID != id)
                    co_return; // a superseded run publishes nothing from a tool
            } else {
                outcome = {QStringLiteral("{\"ok\":false,\"error\":\"unknown_tool\"}"), true,
                           std::nullopt};
            }
            if (outcome.card) {
                setWidgetCard(outcome.card);
                m_navigation.resetMeasuredAnswerHeight();
            }
            conversation.append(
                ChatMessage::toolResult(call.id, outcome.resultJSON, outcome.isError));
        }
        setStatus(std::nullopt);
        // The last allowed turn's results are never sent: the answer ends with what came before.
        if (turn >= turnLimit) {
            finish(id);
            co_return;
        }
    }
}

void AskPipeline::failRun(const LLMError &error)
{
    flushAnswer();
    const IslandNavigation::SizeChange change(m_navigation);
    // The partial answer stays; nothing goes into the conversation or the history.
    setErrorMessage(error.description());
    setStreaming(false);
    setStatus(std::nullopt);
    if (isBackgroundAsk()) {
        signalBackgroundAskReady();
    } else {
        if (m_navigation.state() == IslandState::Thinking)
            promoteToAnswering();
        m_linkPreview->dropReservation();
    }
    m_draft.giveBack(m_question);
}

void AskPipeline::promoteToAnswering()
{
    // A new answer starts from its own height: the one measured before may be the last answer's
    // (the answer screen reports what it still shows while the question starts), and a streaming
    // answer never shrinks below what it measured.
    m_navigation.resetMeasuredAnswerHeight();
    m_draft.clear();
    if (m_linkPreview->state().kind() == LinkPreviewState::Kind::None)
        m_linkPreview->reserve(); // the thumbnail's room is held while the answer streams
    if (isBackgroundAsk())
        return;
    m_navigation.switchScreenQuietly(IslandState::Answering);
}

void AskPipeline::mergeSources(const QList<SourceLink> &links)
{
    const QList<SourceLink> shown
        = m_widgetTools ? m_widgetTools->publicLinks(links) : AskWidgetTools::webLinks(links);
    setAnswerSources(AskConversation::merged(m_answerSources, shown));
}

void AskPipeline::finish(const QUuid &id)
{
    if (m_runID != id)
        return;
    flushAnswer();
    const IslandNavigation::SizeChange change(m_navigation);
    setStreaming(false);
    setStatus(std::nullopt);
    // the room left for more text goes (in place), before the answer is shared with its copies
    if (m_answer.isDetached())
        m_answer.squeeze();
    // Links written into the answer become its sources only when the model cited none.
    if (m_answerSources.isEmpty())
        mergeSources(m_answerLinks.links(m_answer));
    m_navigation.resetMeasuredAnswerHeight();

    const bool background = isBackgroundAsk();
    const bool empty = UnicodeText::isBlank(m_answer);
    if (m_navigation.state() == IslandState::Thinking && !background) {
        // A reply with nothing in it says so instead of leaving the island thinking; a card of
        // the last turn shows on its own.
        if (empty && !m_errorMessage && !m_widgetCard)
            setErrorMessage(noAnswerText);
        promoteToAnswering();
    }
    // An answer that ends without being shown resolves no preview: the room held for one goes.
    if (empty || background || m_navigation.isAskChromeCollapsed())
        m_linkPreview->dropReservation();
    if (empty) {
        // Nothing to keep: no conversation turn, no history entry, no preview.
        if (background || m_navigation.isAskChromeCollapsed())
            signalBackgroundAskReady();
        if (m_errorMessage)
            m_draft.giveBack(m_question); // nothing came back: it failed like any other ask
        return;
    }

    m_messages.append(ChatMessage::assistant(m_answer));
    Q_EMIT answerToStore(
        HistoryEntry::make(m_question, m_answer, m_answerSources, m_widgetCard, m_askSessionId));
    if (background || m_navigation.isAskChromeCollapsed()) {
        signalBackgroundAskReady();
        return;
    }
    m_navigation.setBackgroundAskPending(false);
    m_draft.clear();
    // in a later turn of the event loop: the frame that shows the finished answer does not wait
    // for the page's request to be set up
    EventLoopTurn::runInQuietTurn(this, [this, id, generation = m_linkPreview->generation()] {
        resolvePreviewAfterAnswer(id, generation);
    });
}

QCoro::Task<> AskPipeline::resolvePreviewAfterAnswer(QUuid id, QUuid generation)
{
    QPointer<AskPipeline> self(this);
    if (m_runID != id || m_linkPreview->generation() != generation)
        co_return;
    co_await m_linkPreview->resolveMeta(true, generation);
    if (!self)
        co_return;
    if (m_runID == id && m_linkPreview->generation() == generation) {
        const IslandNavigation::SizeChange change(m_navigation);
        m_navigation.resetMeasuredAnswerHeight();
        m_linkPreview->fillImageIfNeeded(generation);
    }
}

void AskPipeline::signalBackgroundAskReady()
{
    m_navigation.setBackgroundAskPending(false);
    m_draft.clear();
    const bool hasAnswer = !UnicodeText::isBlank(m_answer);
    // Opening the island within the recall window shows the result.
    m_navigation.markCollapsedNow(hasAnswer ? IslandState::Answering : IslandState::Listening);
    if (hasAnswer)
        Q_EMIT backgroundAnswerReady();
}

void AskPipeline::cancel()
{
    flushAnswer();
    const IslandNavigation::SizeChange change(m_navigation);
    m_task.cancel();
    m_task = CancelToken();
    m_runID = QUuid::createUuid();
    setStreaming(false);
    setStatus(std::nullopt);
    m_navigation.setBackgroundAskPending(false);
    m_linkPreview->dropReservation();
    if (m_navigation.state() == IslandState::Thinking)
        m_navigation.switchScreenQuietly(m_answer.isEmpty() ? IslandState::Listening
                                                            : IslandState::Answering);
}

void AskPipeline::newTopic()
{
    const IslandNavigation::SizeChange change(m_navigation);
    cancel();
    m_navigation.stopCollapse();
    m_navigation.forgetCollapsedScreen();
    setAnswerCameFromHistory(false);
    m_messages.clear();
    m_askSessionId = QUuid::createUuid();
    setQuestion(QString());
    setAnswer(QString());
    m_draft.clear();
    setAnswerSources({});
    setErrorMessage(std::nullopt);
    clearLinkPreview();
    setWidgetCard(std::nullopt);
    m_navigation.switchScreenQuietly(IslandState::Listening);
    m_navigation.bumpAskFocus();
}

void AskPipeline::clearLinkPreview()
{
    m_linkPreview->clear();
}

void AskPipeline::showStoredAnswer(const HistoryEntry &entry, QList<ChatMessage> conversation)
{
    m_askSessionId = entry.sessionId;
    setQuestion(entry.question);
    setAnswer(entry.answer);
    setAnswerSources(entry.sources);
    setWidgetCard(entry.widget);
    setErrorMessage(std::nullopt);
    m_navigation.resetMeasuredAnswerHeight();
    m_messages = std::move(conversation);
}

QVariantList AskPipeline::sourcesForQml() const
{
    QVariantList list;
    for (const SourceLink &source : m_answerSources)
        list.append(QVariantMap {{QStringLiteral("title"), source.title},
                                 {QStringLiteral("url"), source.url}});
    return list;
}

// --- published setters

void AskPipeline::setAnswerState(const QString &question, const QString &answer, bool isStreaming)
{
    setQuestion(question);
    setAnswer(answer);
    setStreaming(isStreaming);
}

void AskPipeline::setQuestion(const QString &question)
{
    if (m_question == question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

void AskPipeline::setAnswer(const QString &answer)
{
    const bool pending = std::exchange(m_answerPending, false);
    m_answerFlush.stop();
    if (!pending && m_answer == answer)
        return;
    m_answer = answer;
    ++m_answerRevision;
    m_answerLinks = MarkdownLinkCollector();
    m_answerLinksWebPage = MarkdownLinkHarvest::linksWebPage(m_answer);
    Q_EMIT answerChanged();
}

void AskPipeline::appendAnswerText(const QString &text)
{
    // a mark may begin in the text before: "](http://" is 9 characters long
    const qsizetype from = std::max<qsizetype>(m_answer.size() - 9, 0);
    if (m_answer.capacity() < m_answer.size() + text.size())
        m_answer.reserve(std::max(answerRoom, 2 * (m_answer.size() + text.size())));
    m_answer += text;
    if (!m_answerLinksWebPage)
        m_answerLinksWebPage
            = MarkdownLinkHarvest::linksWebPage(QStringView(m_answer).sliced(from));
    m_answerPending = true;
    if (!m_answerFlush.isActive())
        m_answerFlush.start();
}

void AskPipeline::flushAnswer()
{
    if (!std::exchange(m_answerPending, false))
        return;
    m_answerFlush.stop();
    m_answerLinks.advance(m_answer);
    Q_EMIT answerChanged();
    if (m_navigation.state() == IslandState::Thinking && !isBackgroundAsk())
        promoteToAnswering();
    if (m_linkPreview->state().kind() == LinkPreviewState::Kind::None)
        m_linkPreview->warmProbe();
}

void AskPipeline::setStreaming(bool streaming)
{
    if (m_isStreaming == streaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
}

void AskPipeline::setAnswerSources(const QList<SourceLink> &sources)
{
    if (m_answerSources == sources)
        return;
    m_answerSources = sources;
    Q_EMIT sourcesChanged();
}

void AskPipeline::setWidgetCard(const std::optional<QJsonObject> &card)
{
    if (m_widgetCard == card)
        return;
    m_widgetCard = card;
    Q_EMIT widgetCardChanged();
}

void AskPipeline::setStatus(const std::optional<QString> &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

bool AskPipeline::errorOpensSettings() const
{
    // one rule for every way the error arrives (a run, the agent's message)
    return m_errorMessage
        && (*m_errorMessage == LLMError::missingKeyText(true)
            || *m_errorMessage == LLMError::missingKeyText(false));
}

void AskPipeline::openSettingsForError()
{
    Q_EMIT AppEvents::instance().settingsWindowRequested(QStringLiteral("claude"));
}

void AskPipeline::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void AskPipeline::setAnswerCameFromHistory(bool fromHistory)
{
    if (m_answerCameFromHistory == fromHistory)
        return;
    m_answerCameFromHistory = fromHistory;
    Q_EMIT answerCameFromHistoryChanged();
}
