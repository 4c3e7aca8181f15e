#pragma once

#include "LLM/CancelToken.h"
#include "LLM/ChatTypes.h"
#include "LLM/LinkPreviewState.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AskPipeline;
class LinkPreviewMetaCache;

// The answer thumbnail's side of the island: when to look the page's preview image up, which
// asynchronous step may still publish, and the published LinkPreviewState.
//
// While an answer streams, warmProbe() marks its page as loading and starts an unhurried lookup,
// so that the meta cache is usually warm when the answer ends; at the end resolveMeta() waits at
// most metaWait for the image address and fillImageIfNeeded() loads the image. Every step
// captures the generation when it starts and publishes nothing once clear() has begun another;
// at most one step is held as the current task, and starting one cancels the one before.
//
// Lookups of one page that overlap share one request, and a page whose address is not found
// within metaWait is remembered as having no image for the rest of the run.
class AnswerLinkPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The link preview is a part of the island's view-model.")

    Q_PROPERTY(LinkPreviewKind linkPreviewKind READ linkPreviewKind NOTIFY stateChanged)
    Q_PROPERTY(QUrl linkPreviewPage READ linkPreviewPage NOTIFY stateChanged)
    Q_PROPERTY(QImage linkPreviewImage READ linkPreviewImage NOTIFY stateChanged)
    Q_PROPERTY(bool linkPreviewFadesIn READ linkPreviewFadesIn NOTIFY stateChanged)

public:
    // LinkPreviewState::Kind for the views
    enum class LinkPreviewKind { Loading, Ready, Fallback, None, Reserved };
    Q_ENUM(LinkPreviewKind)

    static constexpr std::chrono::milliseconds metaWait {700};

    // The page is the one of the pipeline's answer and sources. What pages name is remembered
    // in `metaCache`, which must outlive every lookup (the program keeps one for the run).
    AnswerLinkPreview(const AskPipeline &pipeline, LinkPreviewMetaCache &metaCache,
                      QObject *parent = nullptr);
    ~AnswerLinkPreview() override;

    const LinkPreviewState &state() const { return m_state; }
    QUuid generation() const { return m_generation; }
    LinkPreviewKind linkPreviewKind() const;
    QUrl linkPreviewPage() const { return m_state.pageURL().value_or(QUrl()); }
    QImage linkPreviewImage() const { return m_state.image(); }
    bool linkPreviewFadesIn() const { return m_state.fadesIn(); }

    // Ends the current answer's preview: cancels its task, starts a new generation, publishes None.
    void clear();
    // Holds the thumbnail's room before anything is known of the page.
    void reserve() { setState(LinkPreviewState::reserved()); }
    // A run that ended without finding a page gives up the room it held: no empty plate.
    void dropReservation();

    void warmProbe();
    // `generation` defaults to the current one.
    QCoro::Task<> resolveMeta(bool waitForMeta, std::optional<QUuid> generation = std::nullopt);
    void fillImageIfNeeded(std::optional<QUuid> generation = std::nullopt);
    void fillImage(const QUrl &image, const QUrl &page, const QUuid &generation);
    // Resolves a reopened answer's preview (after clear() and reserve()).
    void refresh();

    // The page's image address, or nothing when the lookup does not answer within `timeout`.
    static QCoro::Task<std::optional<QUrl>>
    fetchMetaImageURL(QUrl page, std::chrono::milliseconds timeout, LinkPreviewMetaCache &cache);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<QUrl> primaryPage() const;
    bool showsPage(const QUrl &page) const; // Ready or Fallback for this page
    void setState(const LinkPreviewState &state);
    // Cancels the current task and makes the token of the next one.
    CancelToken replaceTask();
    void cancelTask();

    QCoro::Task<> probe(QUrl page, QUuid generation, CancelToken token);
    QCoro::Task<> lookUpAndFill(QUrl page, QUuid generation, CancelToken token);
    QCoro::Task<> loadImage(QUrl image, QUrl page, QUuid generation, CancelToken token);
    QCoro::Task<> refreshTask(QUuid generation);

    const AskPipeline &m_pipeline;
    LinkPreviewMetaCache &m_metaCache;
    LinkPreviewState m_state;
    QUuid m_generation = QUuid::createUuid();
    std::optional<CancelToken> m_task;
};
