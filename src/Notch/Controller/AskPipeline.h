#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"
#include "LLM/MarkdownLinkCollector.h"
#include "Storage/HistoryEntry.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AnswerLinkPreview;
class LinkPreviewMetaCache;
class AskAgentHandoff;
class AskDraft;
class AskWidgetTools;
class IslandNavigation;
class LLMProvider;
struct AgentHandoffOutcome;

// The island's ask: a question typed or spoken into the ask field (AskDraft) becomes a streamed
// answer with its sources, its card and its link thumbnail, and ends as an entry of the answer
// history.
// A question goes to the personal agent first when the agent is on and it is no widget lookup.
//
// Runs. One question at a time is current: the one whose identifier equals runID(). A new
// question, cancel(), newTopic() and reopening a history entry cancel the running one and renew
// the identifier; every step of a run after a suspension compares it and drops the result of a
// superseded run. Closing the island does not stop a run: it keeps the answer state current
// without changing screen or size, and ends with the ready cue on the closed pill.
class AskPipeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ask pipeline is a part of the island's view-model.")

    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    // the error is the missing API key: the island offers the way to the key's settings
    Q_PROPERTY(bool errorOpensSettings READ errorOpensSettings NOTIFY errorMessageChanged)
    Q_PROPERTY(QString openSettingsText READ openSettingsText CONSTANT)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    // the answer's sources as [{title, url}], its card in the card's coded form
    // ({"<kind>": {"_0": payload}}, empty object when there is none)
    Q_PROPERTY(QVariantList sources READ sourcesForQml NOTIFY sourcesChanged)
    Q_PROPERTY(QJsonObject widgetCard READ widgetCardForQml NOTIFY widgetCardChanged)
    Q_PROPERTY(bool hasWidgetCard READ hasWidgetCard NOTIFY widgetCardChanged)
    Q_PROPERTY(bool answerCameFromHistory READ answerCameFromHistory WRITE setAnswerCameFromHistory
                   NOTIFY answerCameFromHistoryChanged)

public:
    // Model turns of one island question when tools are offered (else one).
    static constexpr int askTurnLimit = 4;
    // Room the streamed answer takes at its first piece, in characters: more than a model writes in
    // one answer, so that the answer is not copied to a larger buffer as it grows (a copy of a
    // long answer held up its frame for tens of milliseconds). Pages not written to take no
    // memory, and the room is given back when the answer ends.
    static constexpr qsizetype answerRoom = 2 * 1024 * 1024;
    static inline const QString loadingCardStatus = QStringLiteral("Loading card…");
    static inline const QString noAnswerText = QStringLiteral("No answer received.");
    // the status line while the proposals are saved, and what the agent is told to save them
    static inline const QString savingStatus = QStringLiteral("Saving…");
    static inline const QString confirmUtterance = QStringLiteral("confirm");

    // The provider may be null (asking then fails with an error) and must outlive the pipeline.
    // The field's send action asks its question here. The link previews remember what pages
    // name in `linkPreviews`.
    AskPipeline(IslandNavigation &navigation, AskDraft &draft, LLMProvider *provider,
                LinkPreviewMetaCache &linkPreviews, QObject *parent = nullptr);
    ~AskPipeline() override;

    LLMProvider *provider() const { return m_provider; }
    // What the ask calls on the widget core and the personal agent; both are optional (see
    // AskWidgetTools, AskAgentHandoff) and must outlive the pipeline.
    void setWidgetTools(AskWidgetTools *tools) { m_widgetTools = tools; }
    AskWidgetTools *widgetTools() const { return m_widgetTools; }
    void setAgentHandoff(AskAgentHandoff *handoff) { m_agentHandoff = handoff; }
    AskAgentHandoff *agentHandoff() const { return m_agentHandoff; }
    AnswerLinkPreview *linkPreview() const { return m_linkPreview.get(); }

    QString question() const { return m_question; }
    QString answer() const { return m_answer; }
    std::optional<QString> status() const { return m_status; }
    QString statusText() const { return m_status.value_or(QString()); }
    bool hasStatus() const { return m_status.has_value(); }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    QString errorText() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }
    bool errorOpensSettings() const;
    QString openSettingsText() const { return QStringLiteral("Open Settings…"); }
    // The missing-key error's link: Settings on the Claude pane, where the key is saved.
    Q_INVOKABLE void openSettingsForError();
    bool isStreaming() const { return m_isStreaming; }
    const QList<SourceLink> &sources() const { return m_answerSources; }
    QVariantList sourcesForQml() const;
    const std::optional<QJsonObject> &widgetCard() const { return m_widgetCard; }
    QJsonObject widgetCardForQml() const { return m_widgetCard.value_or(QJsonObject()); }
    bool hasWidgetCard() const { return m_widgetCard.has_value(); }
    bool answerCameFromHistory() const { return m_answerCameFromHistory; }
    // Whether the answer links a web page itself ("](http://…" or "](https://…"), kept up as
    // text streams in so that asking costs nothing however long the answer is.
    bool answerLinksWebPage() const { return m_answerLinksWebPage; }
    // Changes whenever the answer is replaced rather than continued: while it stays the same, each
    // new answer begins with the one before, so a view may take only what was added.
    quint64 answerRevision() const { return m_answerRevision; }

    // the conversation of the current topic (questions and final answers, oldest first)
    const QList<ChatMessage> &messages() const { return m_messages; }
    QUuid askSessionId() const { return m_askSessionId; }
    QUuid runID() const { return m_runID; }
    // the island is closed on a running ask: no screen or size changes
    bool isBackgroundAsk() const;

    // Routes a question to an ordinary ask (a widget question, or the agent switched off) or to
    // the personal agent, and starts its run.
    Q_INVOKABLE void ask(const QString &question);
    Q_INVOKABLE void cancel();
    // The proposals screen's "Confirm all": a run that asks the agent to save the draft, with
    // "Saving…" shown meanwhile. Saved tasks open the tasks island; anything else stays on the
    // proposals, the agent's message as the error line.
    Q_INVOKABLE void confirmProposals();
    // A new conversation on the ask home, with the field focused.
    Q_INVOKABLE void newTopic();
    // Ends the current answer's thumbnail.
    void clearLinkPreview();
    // A stored answer as the current one, its conversation rebuilt from its session; a follow-up
    // asked now joins the entry's session.
    void showStoredAnswer(const HistoryEntry &entry, QList<ChatMessage> conversation);

    // The answer side of the island, as the run, the answer actions, voice input and the tests
    // set it.
    void setAnswerState(const QString &question, const QString &answer, bool isStreaming);
    void setQuestion(const QString &question);
    void setAnswer(const QString &answer);
    void setAnswerSources(const QList<SourceLink> &sources);
    void setWidgetCard(const std::optional<QJsonObject> &card);
    void setStatus(const std::optional<QString> &status);
    void setErrorMessage(const std::optional<QString> &message);
    void setAnswerCameFromHistory(bool fromHistory);

Q_SIGNALS:
    void questionChanged();
    void answerChanged();
    void statusChanged();
    void errorMessageChanged();
    void isStreamingChanged();
    void sourcesChanged();
    void widgetCardChanged();
    void answerCameFromHistoryChanged();
    // An answer (or the agent's reply) to keep in the answer history.
    void answerToStore(const HistoryEntry &entry);
    // A run ended with the island closed and something to show: the ready cue plays.
    void backgroundAnswerReady();

private:
    enum class Route { Ask, Agent };
    // Cancels the current run and starts one for the question under a new identifier.
    void startRun(const QString &question, Route route);
    QCoro::Task<> runAgentOrAsk(QString utterance, QUuid id);
    void applyAgentOutcome(const QString &utterance, const AgentHandoffOutcome &outcome);
    void presentHostAgentAnswer(const QString &question, const QString &answer);
    QCoro::Task<> runConfirmation(QUuid id);
    void applyConfirmationOutcome(const AgentHandoffOutcome &outcome);
    QCoro::Task<> runStructuredWidgetOrAsk(QString question, QUuid id);
    void ensureUserMessage(const QString &question);
    QCoro::Task<> run(ChatRequest request, QUuid id);
    void failRun(const LLMError &error);
    void promoteToAnswering();
    void mergeSources(const QList<SourceLink> &links);
    void finish(const QUuid &id);
    QCoro::Task<> resolvePreviewAfterAnswer(QUuid id, QUuid generation);
    void signalBackgroundAskReady();
    void setStreaming(bool streaming);
    // Streamed text joins the answer at once but is shown at most once a frame: flushAnswer()
    // publishes it, and runs what a new piece of text does to the island.
    void appendAnswerText(const QString &text);
    void flushAnswer();

    IslandNavigation &m_navigation;
    AskDraft &m_draft;
    LLMProvider *m_provider = nullptr;
    AskWidgetTools *m_widgetTools = nullptr;
    AskAgentHandoff *m_agentHandoff = nullptr;

    QString m_question;
    QString m_answer;
    bool m_answerPending = false; // text appended but not yet published
    bool m_answerLinksWebPage = false;
    // the links written into the answer, read as it streams in: an answer that ends without
    // cited sources takes them as its sources without being read whole at its end
    MarkdownLinkCollector m_answerLinks;
    quint64 m_answerRevision = 0;
    QTimer m_answerFlush;
    std::optional<QString> m_status;
    std::optional<QString> m_errorMessage;
    bool m_isStreaming = false;
    QList<SourceLink> m_answerSources;
    std::optional<QJsonObject> m_widgetCard;
    bool m_answerCameFromHistory = false;

    QList<ChatMessage> m_messages;
    QUuid m_askSessionId = QUuid::createUuid();
    QUuid m_runID = QUuid::createUuid();
    CancelToken m_task; // cancelled with the run it belongs to

    std::unique_ptr<AnswerLinkPreview> m_linkPreview;
};
