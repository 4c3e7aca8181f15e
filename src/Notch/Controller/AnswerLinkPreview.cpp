/*
 * Finds the preview image of the page an answer points to and publishes each stage as a
 * LinkPreviewState. An address is looked for in the meta cache first, then among the requests in
 * flight, which all objects of the class share; the image itself is loaded in a separate step. The
 * steps are coroutines that can outlive the object or the answer they began with, so after each
 * wait they check the object, the generation and, where they hold one, the token before they
 * publish.
 */
#include "AnswerLinkPreview.h"

#include "AskPipeline.h"
#include "LLM/LinkPreviewFetcher.h"
#include "LLM/LinkPreviewMetaCache.h"
#include "Platform/Time/Clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <vector>

namespace {

// A result that several coroutines wait for; the first value set wins, later ones are ignored.
// Waiters resume on a later turn of the event loop, never inside the call that set the value.
class SharedResult
{
public:
    bool isSet() const { return m_set; }

    void set(std::optional<QUrl> value)
    {
        if (m_set)
            return;
        m_set = true;
        m_value = std::move(value);
        // The list is emptied before the calls are queued, so no coroutine is resumed twice, which
        // would be undefined behaviour. Whoever starts to wait from here on finds m_set true and
        // does not suspend.
        for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter
    {
        // The awaiter lives in the waiting coroutine's frame, so the result stays alive until the
        // last waiter has read it.
        std::shared_ptr<SharedResult> result;
        bool await_ready() const noexcept { return result->m_set; }
        void await_suspend(std::coroutine_handle<> waiter) { result->m_waiters.push_back(waiter); }
        std::optional<QUrl> await_resume() const { return result->m_value; }
    };

private:
    bool m_set = false;
    std::optional<QUrl> m_value;
    std::vector<std::coroutine_handle<>> m_waiters;
};

SharedResult::Awaiter wait(std::shared_ptr<SharedResult> result)
{
    return {std::move(result)};
}

QString pageKey(const QUrl &page)
{
    // The meta cache and the lookups in flight share this key; written differently in one of them,
    // a remembered miss or a running request would not be found.
    return page.toString(QUrl::FullyEncoded);
}

// Page lookups in flight, by page. Whoever asks for a page meanwhile waits for the same request
// instead of sending another.
QHash<QString, std::shared_ptr<SharedResult>> &lookupsInFlight()
{
    // There is no lock around the map, so all lookups have to run on one thread.
    static QHash<QString, std::shared_ptr<SharedResult>> flights;
    return flights;
}

void land(const QString &key, const std::shared_ptr<SharedResult> &flight,
          std::optional<QUrl> image)
{
    // Removes the entry only if it is still this flight's, so that another request registered
    // under the same key stays findable.
    if (lookupsInFlight().value(key) == flight)
        lookupsInFlight().remove(key);
    flight->set(std::move(image));
}

// The meta cache outlives every lookup: the program keeps it for the whole run.
QCoro::Task<> fly(QUrl page, std::shared_ptr<SharedResult> flight, LinkPreviewMetaCache &cache)
{
    const QString key = pageKey(page);
    std::optional<QUrl> image = co_await LinkPreviewFetcher::fetchPreviewImageURL(page);
    if (flight->isSet())
        co_return; // given up on: the page stays a miss
    cache.remember(key, image);
    land(key, flight, std::move(image));
}

// The page's image address through the meta cache; a failed lookup is remembered as a miss.
QCoro::Task<std::optional<QUrl>> lookUp(QUrl page, LinkPreviewMetaCache &cache)
{
    const QString key = pageKey(page);
    if (const auto known = cache.lookup(key))
        co_return *known;
    std::shared_ptr<SharedResult> flight = lookupsInFlight().value(key);
    if (!flight) {
        flight = std::make_shared<SharedResult>();
        // Registered before fly() starts: a fetch that finishes without suspending lands inside
        // that call, and an entry inserted afterwards would stay in the map for good.
        lookupsInFlight().insert(key, flight);
        // The returned task is dropped on purpose of the design: a QCoro task starts at once and
        // runs on without its handle.
        fly(page, flight, cache);
    }
    std::optional<QUrl> image = co_await wait(flight);
    co_return image;
}

// A lookup that did not answer in time: the page is remembered as having no image, and whoever
// waits for it hears so now.
void giveUp(const QUrl &page, LinkPreviewMetaCache &cache)
{
    const QString key = pageKey(page);
    const std::shared_ptr<SharedResult> flight = lookupsInFlight().value(key);
    // The lookup has landed already, perhaps with its waiters still queued to resume. Its
    // remembered answer must not be overwritten with a miss.
    if (!flight)
        return;
    cache.remember(key, std::nullopt);
    land(key, flight, std::nullopt);
}

// Passes the lookup's result to `winner`, where it counts only if the time limit has not set a
// value first.
QCoro::Task<> race(QUrl page, std::shared_ptr<SharedResult> winner, LinkPreviewMetaCache &cache)
{
    std::optional<QUrl> image = co_await lookUp(page, cache);
    winner->set(std::move(image));
}

bool samePage(const LinkPreviewState &state, const QUrl &page)
{
    return state.pageURL() && *state.pageURL() == page;
}

} // namespace

AnswerLinkPreview::AnswerLinkPreview(const AskPipeline &pipeline, LinkPreviewMetaCache &metaCache,
                                     QObject *parent)
    : QObject(parent)
    , m_pipeline(pipeline)
    , m_metaCache(metaCache)
{
}

AnswerLinkPreview::~AnswerLinkPreview()
{
    // Steps still waiting then find their token cancelled or their QPointer null and return
    // without touching the object.
    cancelTask();
}

void AnswerLinkPreview::clear()
{
    cancelTask();
    // Renewed before None is published, so that a slot called by stateChanged already sees the new
    // generation.
    m_generation = QUuid::createUuid();
    setState(LinkPreviewState::none());
}

std::optional<QUrl> AnswerLinkPreview::primaryPage() const
{
    // Worked out anew at each call, so the page can change while the answer is still growing.
    return LinkPreviewFetcher::primaryPageURL(m_pipeline.answer(), m_pipeline.sources());
}

AnswerLinkPreview::LinkPreviewKind AnswerLinkPreview::linkPreviewKind() const
{
    switch (m_state.kind()) {
    case LinkPreviewState::Kind::Loading:
        return LinkPreviewKind::Loading;
    case LinkPreviewState::Kind::Ready:
        return LinkPreviewKind::Ready;
    case LinkPreviewState::Kind::Fallback:
        return LinkPreviewKind::Fallback;
    case LinkPreviewState::Kind::None:
        return LinkPreviewKind::None;
    case LinkPreviewState::Kind::Reserved:
        return LinkPreviewKind::Reserved;
    }
    return LinkPreviewKind::None;
}

bool AnswerLinkPreview::showsPage(const QUrl &page) const
{
    const auto kind = m_state.kind();
    return (kind == LinkPreviewState::Kind::Ready || kind == LinkPreviewState::Kind::Fallback)
        && samePage(m_state, page);
}

// Can be called again and again while the answer grows: a page already shown is left alone, one
// already loading goes on under a new token, and a different page starts over with a probe.
void AnswerLinkPreview::warmProbe()
{
    const std::optional<QUrl> page = primaryPage();
    if (!page || showsPage(*page))
        return;
    if (m_state.kind() == LinkPreviewState::Kind::Loading && samePage(m_state, *page)) {
        fillImageIfNeeded(m_generation);
        return;
    }
    // Token and generation are taken before the state is published. If a slot calls clear() during
    // the signal, the probe starts with outdated ones and publishes nothing.
    const CancelToken token = replaceTask();
    const QUuid generation = m_generation;
    setState(LinkPreviewState::loading(*page)); // the thumbnail takes room now
    probe(*page, generation, token);
}

QCoro::Task<> AnswerLinkPreview::probe(QUrl page, QUuid generation, CancelToken token)
{
    QPointer<AnswerLinkPreview> self(this);
    std::optional<QUrl> image = co_await lookUp(page, m_metaCache);
    // The QPointer is tested before m_generation is read, because the object may have been
    // destroyed during the wait.
    if (token.isCancelled() || !self || m_generation != generation)
        co_return;
    if (!image) {
        setState(LinkPreviewState::fallback(page));
        co_return;
    }
    fillImage(*image, page, generation);
}

// Settles whether the page has an image address, but loads no image. It takes no token of its own,
// so only a new generation or the object's end stops it after the wait.
QCoro::Task<> AnswerLinkPreview::resolveMeta(bool waitForMeta, std::optional<QUuid> generationArg)
{
    QPointer<AnswerLinkPreview> self(this);
    const QUuid generation = generationArg.value_or(m_generation);
    const std::optional<QUrl> page = primaryPage();
    if (!page) {
        cancelTask();
        if (generation == m_generation)
            setState(LinkPreviewState::fallback(std::nullopt));
        co_return;
    }
    if (showsPage(*page))
        co_return;
    setState(LinkPreviewState::loading(*page));

    std::optional<QUrl> image;
    if (waitForMeta)
        image = co_await fetchMetaImageURL(*page, metaWait, m_metaCache);
    else
        image = co_await lookUp(*page, m_metaCache);
    if (!self || m_generation != generation)
        co_return;
    cancelTask(); // a probe or a load of this answer still running ends here
    // The address is not passed on: the state stays Loading, and fillImageIfNeeded() asks for the
    // address again through lookUp().
    setState(image ? LinkPreviewState::loading(*page) : LinkPreviewState::fallback(*page));
}

// With a timeout of 700 ms, a reply after 300 ms sets `winner` and the timer later finds nothing
// to do. If the reply takes 900 ms, the timer records a miss at 700 and answers with nothing;
// fly() then finds its flight set and drops the late address.
QCoro::Task<std::optional<QUrl>>
AnswerLinkPreview::fetchMetaImageURL(QUrl page, std::chrono::milliseconds timeout,
                                     LinkPreviewMetaCache &cache)
{
    auto winner = std::make_shared<SharedResult>();
    race(page, winner, cache);
    // A page the cache knows is answered inside race() already, and needs no timer.
    if (!winner->isSet()) {
        Clock::shared().callLater(timeout, nullptr, [winner, page, &cache] {
            if (winner->isSet())
                return;
            giveUp(page, cache);
            winner->set(std::nullopt);
        });
    }
    std::optional<QUrl> image = co_await wait(winner);
    co_return image;
}

// Acts only in the Loading state with a page, so calling it after a Fallback or a finished image
// does nothing.
void AnswerLinkPreview::fillImageIfNeeded(std::optional<QUuid> generationArg)
{
    if (m_state.kind() != LinkPreviewState::Kind::Loading || !m_state.pageURL())
        return;
    const QUrl page = *m_state.pageURL();
    const QUuid generation = generationArg.value_or(m_generation);
    lookUpAndFill(page, generation, replaceTask());
}

QCoro::Task<> AnswerLinkPreview::lookUpAndFill(QUrl page, QUuid generation, CancelToken token)
{
    QPointer<AnswerLinkPreview> self(this);
    std::optional<QUrl> image = co_await lookUp(page, m_metaCache);
    // A lookup whose task was replaced meanwhile may belong to another page by now.
    if (!self || token.isCancelled())
        co_return;
    if (image) {
        fillImage(*image, page, generation);
        co_return;
    }
    if (m_generation == generation)
        setState(LinkPreviewState::fallback(page));
}

// Taking a new token cancels the calling step's own one, which is harmless as that step ends right
// after this call.
void AnswerLinkPreview::fillImage(const QUrl &image, const QUrl &page, const QUuid &generation)
{
    loadImage(image, page, generation, replaceTask());
}

QCoro::Task<> AnswerLinkPreview::loadImage(QUrl image, QUrl page, QUuid generation,
                                           CancelToken token)
{
    QPointer<AnswerLinkPreview> self(this);
    std::optional<LinkPreviewFetcher::LoadedImage> loaded
        = co_await LinkPreviewFetcher::loadImage(image);
    if (loaded) {
        // None is ruled out as well, so a late image cannot bring back a thumbnail that was taken
        // down.
        if (token.isCancelled() || !self || m_generation != generation
            || m_state.kind() == LinkPreviewState::Kind::None)
            co_return;
        setState(LinkPreviewState::ready(loaded->image, page, !loaded->fromCache));
        co_return;
    }
    if (!self || m_generation != generation)
        co_return;
    // A failed load changes the state only while this very page is loading; a Ready image or
    // another page's state stays.
    if (m_state.kind() == LinkPreviewState::Kind::Loading && samePage(m_state, page))
        setState(LinkPreviewState::fallback(page));
}

void AnswerLinkPreview::refresh()
{
    refreshTask(m_generation);
}

QCoro::Task<> AnswerLinkPreview::refreshTask(QUuid generation)
{
    QPointer<AnswerLinkPreview> self(this);
    if (m_generation != generation)
        co_return;
    co_await resolveMeta(true, generation);
    if (!self || m_generation != generation)
        co_return;
    // Does nothing if resolveMeta() ended in Fallback.
    fillImageIfNeeded(generation);
}

void AnswerLinkPreview::dropReservation()
{
    if (m_state.kind() == LinkPreviewState::Kind::Reserved)
        setState(LinkPreviewState::none());
}

void AnswerLinkPreview::setState(const LinkPreviewState &state)
{
    // Stored before the signal, so slots read the new state. The signal is sent even if nothing
    // changed.
    m_state = state;
    Q_EMIT stateChanged();
}

CancelToken AnswerLinkPreview::replaceTask()
{
    cancelTask();
    m_task = CancelToken();
    // The step gets this copy while m_task keeps its own, through which cancelTask() later reaches
    // the step.
    return *m_task;
}

void AnswerLinkPreview::cancelTask()
{
    if (m_task)
        m_task->cancel();
    m_task.reset();
}
