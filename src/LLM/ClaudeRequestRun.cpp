#include "ClaudeRequestRun.h"

#include "LLM/ApiKeySource.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_DECLARE_LOGGING_CATEGORY(lcClaude)

namespace {

const QString ContinuingStatus = QStringLiteral("Continuing…");
const QString PauseTurn = QStringLiteral("pause_turn");

// Fetches the key in a coroutine of its own, so that a run disposed of meanwhile is simply not
// told.
QCoro::Task<> fetchKey(ApiKeySource *keys, QPointer<ClaudeRequestRun> run,
                       std::function<void(std::optional<QString>)> deliver)
{
    std::optional<QString> key = co_await keys->apiKey();
    if (run)
        deliver(std::move(key));
}

} // namespace

ClaudeRequestRun::ClaudeRequestRun(Setup setup, CancelToken cancel)
    : m_setup(std::move(setup))
    , m_cancel(std::move(cancel))
{
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &ClaudeRequestRun::readSlice);
}

ClaudeRequestRun::~ClaudeRequestRun()
{
    releaseReply();
}

void ClaudeRequestRun::start()
{
    m_cancel.subscribe(this, [this] { cancel(); });
    // The provider going away takes its replies with it; the reader must still hear the end.
    connect(m_setup.network, &QObject::destroyed, this, [this] {
        m_reply = nullptr;
        finish(ChatEvent::failed(LLMError::cancelled()));
    });
    if (m_finished)
        return;
    if (!ClaudeProvider::carriesKeySafely(m_setup.endpoint)) {
        finish(ChatEvent::failed(LLMError::insecureEndpoint(m_setup.endpoint.host())));
        return;
    }
    if (!m_setup.keys) {
        keyArrived(std::nullopt);
        return;
    }
    fetchKey(m_setup.keys, this, [this](std::optional<QString> key) { keyArrived(key); });
}

void ClaudeRequestRun::dispose()
{
    m_finished = true;
    m_waiter = {};
    m_events.clear();
    releaseReply();
    deleteLater();
}

ChatEvent ClaudeRequestRun::takeEvent()
{
    ChatEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

bool ClaudeRequestRun::eventReadyInARow()
{
    if (!hasEvent())
        return false;
    if (++m_eventsInARow <= MaxEventsInARow)
        return true;
    m_eventsInARow = 0;
    return false;
}

void ClaudeRequestRun::setWaiter(std::coroutine_handle<> waiter)
{
    m_eventsInARow = 0;
    m_waiter = waiter;
    if (hasEvent())
        wake();
}

void ClaudeRequestRun::keyArrived(const std::optional<QString> &key)
{
    if (m_finished)
        return;
    const QString trimmed = key ? UnicodeText::trimmed(*key) : QString();
    if (!ApiKeySource::isSafeKey(trimmed)) {
        // It would become header lines of its own: no key is better than that.
        qCWarning(lcClaude) << "ignoring an API key with a line break or another control character";
        finish(ChatEvent::failed(LLMError::missingKey()));
        return;
    }
    if (trimmed.isEmpty()) {
        finish(ChatEvent::failed(LLMError::missingKey()));
        return;
    }
    m_settings = ClaudeProvider::settingsFor(m_setup.request);
    m_messages = ClaudeProvider::encodeMessages(m_setup.request.messages, m_settings.webSearch);
    m_setup.request = {}; // the encoded messages are all a continuation needs
    m_key = trimmed;
    sendResponseRequest();
}

void ClaudeRequestRun::sendResponseRequest()
{
    QNetworkRequest request(m_setup.endpoint);
    request.setRawHeader("x-api-key", m_key.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    request.setRawHeader("content-type", "application/json");
    // The key goes only to the host it was meant for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);

    const QByteArray body = QJsonDocument(ClaudeProvider::requestBody(m_settings, m_messages))
                                .toJson(QJsonDocument::Compact);
    m_httpStatus.reset();
    m_errorBody.clear();
    m_errorBodyCapped = false;
    m_decoder = ClaudeStreamDecoder();
    m_endPending = false;

    m_reply = m_setup.network->post(request, body);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &ClaudeRequestRun::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ClaudeRequestRun::replyFinished);
    armIdleTimeout();
}

void ClaudeRequestRun::armIdleTimeout()
{
    m_idleDeadline = m_setup.clock->elapsed() + m_setup.idleTimeout;
    if (!m_idle.isPending())
        m_idle = m_setup.clock->schedule(m_setup.idleTimeout, this, [this] { idleDue(); });
}

void ClaudeRequestRun::idleDue()
{
    const std::chrono::milliseconds left = m_idleDeadline - m_setup.clock->elapsed();
    if (left > std::chrono::milliseconds(0)) {
        m_idle = m_setup.clock->schedule(left, this, [this] { idleDue(); });
        return;
    }
    idleTimedOut();
}

void ClaudeRequestRun::idleTimedOut()
{
    if (m_finished)
        return;
    releaseReply();
    finish(ChatEvent::failed(LLMError::timedOut()));
}

void ClaudeRequestRun::readyRead()
{
    if (!m_httpStatus) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            m_httpStatus = status.toInt();
    }
    if (m_httpStatus && *m_httpStatus != 200) {
        // A refused request: keep the start of the body for its message, never all of it.
        const qsizetype room = ClaudeProvider::MaxErrorBodyBytes - m_errorBody.size();
        m_errorBody += m_reply->read(room);
        if (m_reply->bytesAvailable() > 0) {
            m_errorBodyCapped = true;
            replyFinished();
            return;
        }
        armIdleTimeout();
        return;
    }
    readSlice();
}

void ClaudeRequestRun::readSlice()
{
    if (m_finished || !m_reply)
        return;
    // a turn of the event loop that already ran long (drew a frame, say) is left to end first
    if (EventLoopTurn::hasRun(EventLoopTurn::deferrableWorkMs)) {
        m_nextSlice.start();
        return;
    }
    const quint64 contentBefore = m_decoder.contentEvents();
    m_decoder.feed(m_reply->read(ReadSliceBytes), m_decoded);
    push(m_decoded);
    if (m_decoder.error()) {
        replyFinished();
        return;
    }
    if (m_decoder.messageStopped()) {
        // Complete: whatever the connection does afterwards no longer matters.
        releaseReply();
        responseComplete();
        return;
    }
    if (m_decoder.contentEvents() != contentBefore)
        armIdleTimeout();
    if (m_reply->bytesAvailable() > 0)
        m_nextSlice.start();
    else if (m_endPending)
        replyFinished();
}

void ClaudeRequestRun::replyFinished()
{
    if (m_finished || !m_reply)
        return;
    if (!m_httpStatus) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            m_httpStatus = status.toInt();
    }
    // A reply that ended with more than a slice still to read ends once it is read.
    if (!m_decoder.error() && m_reply->isOpen() && m_reply->bytesAvailable() > ReadSliceBytes) {
        m_endPending = true;
        if (!m_nextSlice.isActive())
            m_nextSlice.start();
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString errorText = m_reply->errorString();

    if (m_httpStatus && *m_httpStatus != 200) {
        if (!m_errorBodyCapped && m_reply->isOpen()) {
            const qsizetype room = ClaudeProvider::MaxErrorBodyBytes - m_errorBody.size();
            m_errorBody += m_reply->read(room);
        }
        releaseReply();
        finish(ChatEvent::failed(
            LLMError::http(*m_httpStatus, ClaudeProvider::errorMessage(m_errorBody))));
        return;
    }

    if (m_reply->isOpen())
        m_decoder.feed(m_reply->readAll(), m_decoded);
    releaseReply();
    m_decoder.finish(m_decoded); // a last line without a line end
    push(m_decoded);
    if (m_decoder.error()) {
        finish(ChatEvent::failed(*m_decoder.error()));
        return;
    }
    if (m_decoder.messageStopped()) {
        responseComplete();
        return;
    }
    if (error == QNetworkReply::TimeoutError) {
        finish(ChatEvent::failed(LLMError::timedOut()));
        return;
    }
    if (error == QNetworkReply::OperationCanceledError) {
        // Our own aborts disconnect first: someone else stopped the transfer.
        finish(ChatEvent::failed(LLMError::cancelled()));
        return;
    }
    if (error != QNetworkReply::NoError) {
        finish(ChatEvent::failed(LLMError::network(errorText)));
        return;
    }
    // The body ended cleanly but the message did not (a proxy closing early, a chunked body cut
    // at a chunk boundary): what arrived is not an answer to keep.
    finish(ChatEvent::failed(LLMError::incomplete()));
}

void ClaudeRequestRun::responseComplete()
{
    const std::optional<QString> stopReason = m_decoder.stopReason();
    push(ChatEvent::turnFinished(stopReason));

    // A request with tools of its own is never continued here: its caller decides what follows.
    const bool continues = stopReason == PauseTurn
        && m_continuations < ClaudeProvider::MaxContinuations && m_settings.tools.isEmpty();
    if (!continues) {
        finish(ChatEvent::done());
        return;
    }
    push(ChatEvent::status(ContinuingStatus));
    // The paused response's own text, joined only here: an answer that ends is not copied whole
    // at its end. An empty assistant turn would be refused by the API.
    const QString pausedText = m_decoder.text();
    if (!UnicodeText::isBlank(pausedText)) {
        m_messages.append(QJsonObject {{QStringLiteral("role"), QStringLiteral("assistant")},
                                       {QStringLiteral("content"), pausedText}});
    }
    m_messages.append(QJsonObject {{QStringLiteral("role"), QStringLiteral("user")},
                                   {QStringLiteral("content"), ClaudeProvider::ContinuePrompt}});
    ++m_continuations;
    sendResponseRequest();
}

void ClaudeRequestRun::cancel()
{
    if (m_finished)
        return;
    releaseReply();
    m_events.clear();
    finish(ChatEvent::failed(LLMError::cancelled()));
}

void ClaudeRequestRun::push(ChatEvent event)
{
    if (m_finished)
        return;
    m_events.push_back(std::move(event));
    wake();
}

void ClaudeRequestRun::push(QList<ChatEvent> &events)
{
    for (ChatEvent &event : events)
        push(std::move(event));
    events.clear(); // keeps its room for the next read
}

void ClaudeRequestRun::finish(ChatEvent terminal)
{
    if (m_finished)
        return;
    m_events.push_back(std::move(terminal));
    m_finished = true;
    wake();
}

void ClaudeRequestRun::releaseReply()
{
    m_idle.cancel();
    m_nextSlice.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnect before aborting: abort() reports finished at once, and that is not an end of
    // the response.
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void ClaudeRequestRun::wake()
{
    if (!m_waiter || m_wakeQueued)
        return;
    m_wakeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakeQueued = false;
            if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}
