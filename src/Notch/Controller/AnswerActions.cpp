#include "AnswerActions.h"

#include "AnswerLinkPreview.h"
#include "AskConversation.h"
#include "AskPipeline.h"
#include "AskWidgetTools.h"
#include "IslandNavigation.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Process/AppEvents.h"
#include "Storage/HistoryStore.h"

#include <QClipboard>
#include <QGuiApplication>

using Transition = IslandTransitions::Transition;

AnswerActions::AnswerActions(IslandNavigation &navigation, AskPipeline &pipeline, UrlOpener &urls,
                             QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
    , m_pipeline(pipeline)
    , m_urls(urls)
    , m_history(std::make_unique<HistoryStore>())
{
    m_entries = m_history->entries();
    connect(m_history.get(), &HistoryStore::backgroundWriteFinished, this,
            [this](bool written) { setHistorySaveFailed(!written); });
    // a new question starts without the last answer's failed write
    connect(&pipeline, &AskPipeline::isStreamingChanged, this, [this] {
        if (m_pipeline.isStreaming())
            setHistorySaveFailed(false);
    });
    // Whoever clears the history file (the settings window, clearHistory()) tells every holder;
    // the list is re-read on a later turn, after the clearing code has finished.
    connect(
        &AppEvents::instance(), &AppEvents::historyDidClear, this,
        [this] {
            m_history->reload();
            setEntries(m_history->entries());
        },
        Qt::QueuedConnection);
}

AnswerActions::~AnswerActions() = default;

void AnswerActions::copyAnswer()
{
    const QString answer = m_pipeline.answer();
    if (answer.isEmpty())
        return;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(answer); // the markdown as shown, links included
    setShowCopied(true);
    // A newer copy restarts the timer, so "Copied" never goes early.
    m_copiedFeedbackTask
        = Clock::shared().schedule(copiedFeedbackDuration, this, [this] { setShowCopied(false); });
}

void AnswerActions::openWidgetSource()
{
    AskWidgetTools *tools = m_pipeline.widgetTools();
    const std::optional<QJsonObject> &card = m_pipeline.widgetCard();
    if (!card || !tools)
        return;
    // A place opens in the desktop's maps application when it has one, else on its map page.
    if (const std::optional<QUrl> app = tools->appURL(*card); app && m_urls.hasHandler(*app)) {
        m_urls.open(*app);
        m_navigation.collapse();
        return;
    }
    const std::optional<QUrl> url = tools->publicSourceURL(*card);
    if (!url || !UrlOpener::isWebUrl(*url))
        return;
    m_urls.open(*url);
    m_navigation.collapse();
}

void AnswerActions::openLink(const QString &url)
{
    const QUrl link(url);
    if (!UrlOpener::isWebUrl(link))
        return;
    m_urls.open(link);
    m_navigation.collapse();
}

void AnswerActions::updateWidgetCard(const QJsonObject &card)
{
    const IslandNavigation::SizeChange change(m_navigation);
    const std::optional<QJsonObject> previous = m_pipeline.widgetCard();
    m_pipeline.setWidgetCard(card);
    AskWidgetTools *tools = m_pipeline.widgetTools();
    auto height = [tools](const QJsonObject &c) {
        return tools ? tools->estimatedHeight(c) : std::nullopt;
    };
    // An edit that keeps the card's kind keeps its size; any other is measured again.
    if (!previous || height(*previous) != height(card))
        m_navigation.resetMeasuredAnswerHeight();
}

bool AnswerActions::clearHistory()
{
    const bool written = m_history->clear();
    setEntries({});
    setHistoryScrollAnchorId(QString());
    Q_EMIT AppEvents::instance().historyDidClear();
    return written;
}

bool AnswerActions::deleteHistoryEntry(const QString &id)
{
    const bool written = m_history->deleteEntry(QUuid(id));
    setEntries(m_history->entries());
    return written;
}

bool AnswerActions::deleteHistorySession(const QString &sessionId)
{
    const bool written = m_history->deleteSession(QUuid(sessionId));
    setEntries(m_history->entries());
    return written;
}

void AnswerActions::openHistoryEntry(const QString &id)
{
    const QUuid uuid(id);
    for (const HistoryEntry &entry : std::as_const(m_entries)) {
        if (entry.id == uuid) {
            openEntry(entry);
            return;
        }
    }
}

void AnswerActions::openEntry(HistoryEntry entry)
{
    const IslandNavigation::SizeChange change(m_navigation);
    m_pipeline.cancel();
    m_navigation.stopCollapse();
    m_pipeline.clearLinkPreview();
    m_pipeline.setAnswerCameFromHistory(true);
    setHistoryScrollAnchorId(entry.id.toString(QUuid::WithoutBraces));
    m_pipeline.showStoredAnswer(entry, AskConversation::upTo(entry, m_history->entries()));

    AnswerLinkPreview *preview = m_pipeline.linkPreview();
    if (!entry.widget) {
        preview->reserve();
        m_navigation.showScreen(IslandState::Answering, Transition::Resize, true);
        preview->refresh();
        return;
    }
    // An answer with a card shows no thumbnail.
    m_navigation.showScreen(IslandState::Answering, Transition::Resize, true);
}

void AnswerActions::appendToHistory(const HistoryEntry &entry)
{
    // The file is written off the main thread, so a long answer's entry costs no frame. A
    // failed write keeps the entry for this run, and the answer screen says it was not saved.
    m_history->appendInBackground(entry);
    setEntries(m_history->entries());
}

void AnswerActions::setHistorySaveFailed(bool failed)
{
    if (m_historySaveFailed == failed)
        return;
    m_historySaveFailed = failed;
    Q_EMIT historySaveFailedChanged();
}

QVariantList AnswerActions::entriesForQml() const
{
    QVariantList list;
    list.reserve(m_entries.size());
    for (const HistoryEntry &entry : m_entries) {
        list.append(QVariantMap {
            {QStringLiteral("id"), entry.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("date"), entry.date},
            {QStringLiteral("question"), entry.question},
            {QStringLiteral("answer"), entry.answer},
            {QStringLiteral("sessionId"), entry.sessionId.toString(QUuid::WithoutBraces)},
            {QStringLiteral("hasCard"), entry.widget.has_value()},
        });
    }
    return list;
}

void AnswerActions::setEntries(const QList<HistoryEntry> &entries)
{
    m_entries = entries;
    Q_EMIT entriesChanged();
}

void AnswerActions::setHistoryScrollAnchorId(const QString &id)
{
    if (m_historyScrollAnchorId == id)
        return;
    m_historyScrollAnchorId = id;
    Q_EMIT historyScrollAnchorIdChanged();
}

void AnswerActions::setShowCopied(bool shown)
{
    if (m_showCopied == shown)
        return;
    m_showCopied = shown;
    Q_EMIT showCopiedChanged();
}
