#pragma once

#include "Platform/Time/Clock.h"
#include "Storage/HistoryEntry.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class AskPipeline;
class HistoryStore;
class IslandNavigation;
class UrlOpener;

// What the island does with an answer once it is on screen or stored: copying it, opening the
// page behind its card or one of its links, taking an edited card back from the card view, and
// the answer history (history.json, at most 500 entries) with reopening an entry on the answer
// screen so that follow-up questions join its session.
class AnswerActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The answer actions are a part of the island's view-model.")

    // "Copied" in place of "Copy answer"; the view shows it with a 150 ms ease-out and hides it
    // with a 200 ms ease-in
    Q_PROPERTY(bool showCopied READ showCopied NOTIFY showCopiedChanged)
    // the history, oldest first, as [{id, date, question, answer, sessionId, hasCard}]
    Q_PROPERTY(QVariantList entries READ entriesForQml NOTIFY entriesChanged)
    // the entry the history list scrolls to when it is shown
    Q_PROPERTY(QString historyScrollAnchorId READ historyScrollAnchorId NOTIFY
                   historyScrollAnchorIdChanged)
    // the last answer's history entry could not be written (read-only folder, full disk); the
    // answer screen says so until the next question
    Q_PROPERTY(bool historySaveFailed READ historySaveFailed NOTIFY historySaveFailedChanged)

public:
    static constexpr std::chrono::milliseconds copiedFeedbackDuration {1600};

    // Links and a card's source open through `urls`.
    AnswerActions(IslandNavigation &navigation, AskPipeline &pipeline, UrlOpener &urls,
                  QObject *parent = nullptr);
    ~AnswerActions() override;

    bool showCopied() const { return m_showCopied; }
    bool historySaveFailed() const { return m_historySaveFailed; }
    // After a change made through history(), setEntries(history().entries()) publishes it.
    HistoryStore &history() { return *m_history; }
    const QList<HistoryEntry> &entries() const { return m_entries; }
    QVariantList entriesForQml() const;
    void setEntries(const QList<HistoryEntry> &entries);
    QString historyScrollAnchorId() const { return m_historyScrollAnchorId; }
    void setHistoryScrollAnchorId(const QString &id);

    Q_INVOKABLE void copyAnswer();
    // Opens the public page of the answer's card and closes the island.
    Q_INVOKABLE void openWidgetSource();
    // Opens a link of the answer (a source chip, a link in the text, the thumbnail's page) and
    // closes the island; only http and https links are opened.
    Q_INVOKABLE void openLink(const QString &url);
    // The card view reports an edited or refreshed card.
    Q_INVOKABLE void updateWidgetCard(const QJsonObject &card);
    // These rewrite history.json and return whether the write succeeded; the entries change
    // either way.
    Q_INVOKABLE bool clearHistory();
    Q_INVOKABLE bool deleteHistoryEntry(const QString &id);
    Q_INVOKABLE bool deleteHistorySession(const QString &sessionId);
    // Shows a stored answer, its conversation rebuilt from its session.
    void openEntry(HistoryEntry entry);
    Q_INVOKABLE void openHistoryEntry(const QString &id);
    // Keeps an answer the pipeline finished (a failed write keeps the entry for this run).
    void appendToHistory(const HistoryEntry &entry);

Q_SIGNALS:
    void showCopiedChanged();
    void entriesChanged();
    void historyScrollAnchorIdChanged();
    void historySaveFailedChanged();

private:
    void setShowCopied(bool shown);
    void setHistorySaveFailed(bool failed);

    bool m_historySaveFailed = false;
    IslandNavigation &m_navigation;
    AskPipeline &m_pipeline;
    UrlOpener &m_urls;
    std::unique_ptr<HistoryStore> m_history;
    QList<HistoryEntry> m_entries;
    QString m_historyScrollAnchorId;
    bool m_showCopied = false;
    ScheduledCall m_copiedFeedbackTask;
};
