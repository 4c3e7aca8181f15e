/*
 * Answers the messages a mini-app's page sends and carries activity actions back to it. receive
 * checks a message's shape and the number of requests in flight, run awaits handle and sends the
 * result to the page as a script, and handle picks the work by the message's type. Resizes and
 * chrome actions are held while the page is off screen and passed to the host when it returns.
 * Page and host can change or go during an await, so they are looked up through page() and host()
 * at each use.
 */
#include "RavloBridge.h"

#include "MiniApps/Activities/ActivityArtwork.h"
#include "MiniApps/Activities/MiniAppActivityStore.h"
#include "MiniApps/Bridge/RavloPage.h"
#include "MiniApps/MiniAppNotifications.h"
#include "MiniApps/RavloHandling.h"
#include "Platform/Text/UnicodeText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <cmath>
#include <utility>

namespace {

using Case = RavloError::Case;

// A value of another type counts as absent and is not converted: the number 5 in a text field
// gives none. An empty text counts as present.
std::optional<QString> textField(const QJsonObject &body, QLatin1String name)
{
    const QJsonValue value = body.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> boolField(const QJsonObject &body, QLatin1String name)
{
    const QJsonValue value = body.value(name);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

RavloError missing(QLatin1String field)
{
    return {Case::MissingField, QString(field)};
}

// Fields are checked in the order a message lists them, after its permission.
struct Required
{
    // A reference, so the message body must outlive this object.
    const QJsonObject &body;
    std::optional<RavloError> error;

    // The first missing field is the one reported; later calls then return empty text without
    // looking. A caller can read several fields in a row, but must check `error` before it uses
    // them.
    QString text(QLatin1String name)
    {
        if (error)
            return {};
        const auto value = textField(body, name);
        if (!value)
            error = missing(name);
        return value.value_or(QString());
    }
};

QString escapedForSingleQuotes(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    // A line break would end the script's string literal.
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    // Older JavaScript engines also end a line, and so the literal, at these two separators.
    escaped.replace(QChar(0x2028), QLatin1String("\\u2028"));
    escaped.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return escaped;
}

} // namespace

RavloBridge::RavloBridge(const QString &appId, const QList<MiniAppPermission> &permissions,
                         RavloHandling *host, QObject *parent)
    : QObject(parent)
    , m_appId(appId)
    , m_permissions(permissions.cbegin(), permissions.cend())
    , m_storage(appId)
    , m_http(this)
{
    setHandling(host);
}

RavloBridge::~RavloBridge() = default;

// The result may be null and may change from one call to the next, so callers test it each time
// and do not keep it across an await.
RavloHandling *RavloBridge::host() const
{
    return m_hostObject ? m_host : nullptr;
}

RavloPage *RavloBridge::page() const
{
    return m_pageObject ? m_page : nullptr;
}

void RavloBridge::attach(RavloPage *page)
{
    m_page = page;
    m_pageObject = page ? page->pageObject() : nullptr;
}

void RavloBridge::detach()
{
    m_page = nullptr;
    m_pageObject = nullptr;
}

void RavloBridge::setHost(QObject *host)
{
    // An object that does not implement the interface casts to null, which leaves the bridge
    // without a host.
    setHandling(qobject_cast<RavloHandling *>(host));
}

void RavloBridge::setHandling(RavloHandling *host)
{
    m_host = host;
    m_hostObject = host ? host->object() : nullptr;
}

// Leaving the screen only sets the flag. Coming back passes on what was held meanwhile, at most
// one resize and one chrome action, in that order.
void RavloBridge::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    // Has to be set before the held requests are passed on, or resize and setChromeAction would
    // hold them again.
    m_onScreen = onScreen;
    if (!onScreen)
        return;
    // The slot is emptied as it is read, so the same request is not repeated at the next return to
    // the screen.
    if (const std::optional<HeldResize> held = std::exchange(m_heldResize, std::nullopt))
        resize(held->height, held->lock);
    if (const std::optional<HeldChromeAction> held
        = std::exchange(m_heldChromeAction, std::nullopt))
        setChromeAction(held->title, held->interactive);
}

void RavloBridge::resize(double height, bool lock)
{
    if (!m_onScreen) {
        // a lock asked for while parked holds whatever height came after it
        const bool locked = lock || (m_heldResize && m_heldResize->lock);
        // Only the last height is kept: 300 with lock and then 500 without, both while parked,
        // become one resize to 500 with lock.
        m_heldResize = HeldResize {height, locked};
        return;
    }
    if (RavloHandling *h = host())
        h->ravloResize(height, lock);
}

void RavloBridge::setChromeAction(const std::optional<QString> &title, bool interactive)
{
    if (!m_onScreen) {
        // The last request wins. One without a title is held as well, since it too has to reach
        // the host and replace what an earlier one set.
        m_heldChromeAction = HeldChromeAction {title, interactive};
        return;
    }
    if (RavloHandling *h = host())
        h->ravloSetChromeAction(title, interactive);
}

// A message that is no object or has no text as its type is dropped without a reply, even when it
// has an id. A message without a text id is carried out, but its result is not reported.
void RavloBridge::receive(const QJsonValue &message)
{
    if (!message.isObject())
        return;
    const QJsonObject body = message.toObject();
    const QJsonValue type = body.value(QLatin1String("type"));
    if (!type.isString())
        return;
    const QJsonValue id = body.value(QLatin1String("id"));
    std::optional<QString> requestId;
    if (id.isString())
        requestId = id.toString();
    // Counts the requests of all types that have not finished, so slow askLLM or http calls can
    // use up the places of the others. A message refused here never enters run and leaves the
    // count as it is.
    if (m_inFlight >= MaxRequestsInFlight) {
        if (requestId)
            runScript(replyScript(*requestId,
                                  RavloResult::failure(RavloError::other(
                                      QStringLiteral("Too many requests at once")))));
        return;
    }
    run(type.toString(), body, std::move(requestId));
}

// The arguments are taken by value because receive does not wait for this coroutine, and its own
// variables are gone when the work ends later. Replies may come in another order than the
// messages: a storage.get sent after an askLLM can be answered first, and the id tells the page
// which is which.
QCoro::Task<> RavloBridge::run(QString type, QJsonObject body, std::optional<QString> requestId)
{
    // The bridge can be destroyed while handle waits. After that no member may be touched, not
    // even the count. handle, notify and askLLM keep to the same rule by using only locals after
    // their awaits.
    QPointer<RavloBridge> self(this);
    ++m_inFlight;
    const RavloResult result = co_await handle(std::move(type), std::move(body));
    if (!self)
        co_return;
    --m_inFlight;
    if (requestId)
        runScript(replyScript(*requestId, result));
}

// Without a page the script is dropped, so a reply that is ready only after detach is lost.
void RavloBridge::runScript(const QString &script)
{
    if (RavloPage *p = page())
        p->runScript(script);
}

// Gives the error to answer with, or nothing when the app has the permission.
std::optional<RavloError> RavloBridge::missingPermission(MiniAppPermission permission) const
{
    if (m_permissions.contains(permission))
        return std::nullopt;
    return RavloError {Case::PermissionDenied, MiniAppPermissions::rawValue(permission)};
}

// Where a type needs a permission, it is checked before the fields, so an app without it gets that
// error and not one about its message. The types that only address the host need none, and they
// answer success even when no host is there.
QCoro::Task<RavloResult> RavloBridge::handle(QString type, QJsonObject body)
{
    if (type == QLatin1String("close")) {
        // a parked page has nothing on screen to close
        RavloHandling *h = host();
        if (h && m_onScreen)
            h->ravloClose();
        co_return RavloResult::success();
    }
    if (type == QLatin1String("resize")) {
        const QJsonValue height = body.value(QLatin1String("height"));
        // Anything but a JSON number, also the text "300", gives the default height.
        const double requested = height.isDouble() ? height.toDouble() : DefaultResizeHeight;
        const bool lock = boolField(body, QLatin1String("lock")).value_or(false);
        resize(requested, lock);
        co_return RavloResult::success();
    }
    if (type == QLatin1String("storage.get") || type == QLatin1String("storage.set")
        || type == QLatin1String("storage.remove")) {
        if (auto denied = missingPermission(MiniAppPermission::Storage))
            co_return RavloResult::failure(*denied);
        Required fields {body, {}};
        // Read here for all three types but checked in each branch, so that storage.set can read
        // `value` before it looks at the error. When both are missing, the error names `key`.
        const QString key = fields.text(QLatin1String("key"));
        if (type == QLatin1String("storage.get")) {
            if (fields.error)
                co_return RavloResult::failure(*fields.error);
            const auto stored = m_storage.value(key);
            // A key with nothing stored answers null, which the page can tell from a stored empty
            // text.
            co_return RavloResult::success(stored ? QJsonValue(*stored) : QJsonValue::Null);
        }
        if (type == QLatin1String("storage.set")) {
            const QString value = fields.text(QLatin1String("value"));
            if (fields.error)
                co_return RavloResult::failure(*fields.error);
            // A returned text is the reason for a refusal and goes to the page as it is; none
            // means the value was taken.
            if (const std::optional<QString> refused = m_storage.set(key, value))
                co_return RavloResult::failure(RavloError::other(*refused));
            co_return RavloResult::success();
        }
        if (fields.error)
            co_return RavloResult::failure(*fields.error);
        if (const std::optional<QString> refused = m_storage.remove(key))
            co_return RavloResult::failure(RavloError::other(*refused));
        co_return RavloResult::success();
    }
    if (type == QLatin1String("clipboard.read")) {
        if (auto denied = missingPermission(MiniAppPermission::ClipboardRead))
            co_return RavloResult::failure(*denied);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        // A clipboard that holds no text, an image for example, is no error: the page gets a
        // success without text.
        if (!data || !data->hasText())
            co_return RavloResult::success();
        co_return RavloResult::success(data->text());
    }
    if (type == QLatin1String("clipboard.write")) {
        if (auto denied = missingPermission(MiniAppPermission::ClipboardWrite))
            co_return RavloResult::failure(*denied);
        Required fields {body, {}};
        const QString text = fields.text(QLatin1String("text"));
        if (fields.error)
            co_return RavloResult::failure(*fields.error);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        co_return RavloResult::success();
    }
    if (type == QLatin1String("notify")) {
        if (auto denied = missingPermission(MiniAppPermission::Notifications))
            co_return RavloResult::failure(*denied);
        co_return co_await notify(std::move(body));
    }
    if (type == QLatin1String("notify.cancel")) {
        if (auto denied = missingPermission(MiniAppPermission::Notifications))
            co_return RavloResult::failure(*denied);
        Required fields {body, {}};
        const QString id = fields.text(QLatin1String("id"));
        if (fields.error)
            co_return RavloResult::failure(*fields.error);
        MiniAppNotifications::shared().cancel(m_appId, id);
        co_return RavloResult::success(QJsonObject {{QStringLiteral("ok"), true}});
    }
    if (type == QLatin1String("askLLM")) {
        if (auto denied = missingPermission(MiniAppPermission::Llm))
            co_return RavloResult::failure(*denied);
        co_return co_await askLLM(std::move(body));
    }
    if (type == QLatin1String("http")) {
        if (auto denied = missingPermission(MiniAppPermission::Network))
            co_return RavloResult::failure(*denied);
        co_return co_await m_http.send(std::move(body));
    }
    if (type == QLatin1String("chromeAction.set")) {
        std::optional<QString> title = textField(body, QLatin1String("title"));
        if (title)
            title = title->trimmed();
        // A title of spaces only counts as no title, and the host is then called with none.
        if (title && title->isEmpty())
            title.reset();
        const bool interactive = boolField(body, QLatin1String("interactive")).value_or(false);
        setChromeAction(title, interactive);
        co_return RavloResult::success();
    }
    if (type == QLatin1String("activity.set"))
        co_return setActivity(body);
    if (type == QLatin1String("activity.clear")) {
        Required fields {body, {}};
        const QString activityId = fields.text(QLatin1String("activityId"));
        if (fields.error)
            co_return RavloResult::failure(*fields.error);
        // The id goes to the host as the page sent it, untrimmed, as in setActivity.
        if (RavloHandling *h = host())
            h->ravloClearActivity(m_appId, activityId);
        co_return RavloResult::success();
    }
    co_return RavloResult::failure({Case::UnknownType, type});
}

// No field is required. A missing one, or one of the wrong type, falls back: the default title, an
// empty text, sound on, no delay, no id.
QCoro::Task<RavloResult> RavloBridge::notify(QJsonObject body)
{
    const QString title
        = textField(body, QLatin1String("title")).value_or(MiniAppNotifications::DefaultTitle);
    const QString text = textField(body, QLatin1String("body")).value_or(QString());
    const bool sound = boolField(body, QLatin1String("sound")).value_or(true);
    const std::optional<double> delay = doubleValue(body.value(QLatin1String("delaySeconds")));
    const std::optional<QString> id = textField(body, QLatin1String("id"));
    const std::optional<MiniAppNotificationError> error
        = co_await MiniAppNotifications::shared().post(m_appId, title, text, sound, delay, id);
    if (error)
        co_return RavloResult::failure(RavloError::other(error->description()));
    co_return RavloResult::success(QJsonObject {{QStringLiteral("ok"), true}});
}

QCoro::Task<RavloResult> RavloBridge::askLLM(QJsonObject body)
{
    Required fields {body, {}};
    const QString prompt = fields.text(QLatin1String("prompt"));
    if (fields.error)
        co_return RavloResult::failure(*fields.error);
    // size() counts UTF-16 units, so a character beyond the basic plane, such as most emoji,
    // counts as two. A prompt of exactly the limit passes.
    if (prompt.size() > MaxPromptCharacters)
        co_return RavloResult::failure(
            RavloError::other(QStringLiteral("The prompt is longer than 100,000 characters")));
    // Looked up after the prompt is checked, so a bad prompt is reported as such even without a
    // host. The pointer is not used again after the await below.
    RavloHandling *h = host();
    if (!h)
        co_return RavloResult::failure({Case::HostUnavailable, {}});
    const RavloHandling::AskResult answer = co_await h->ravloAskLLM(prompt);
    if (answer.error)
        co_return RavloResult::failure(RavloError::other(*answer.error));
    co_return RavloResult::success(answer.text);
}

// Only activityId and title are required; an optional field of the wrong type is treated as absent
// and does not fail the message. The bridge itself stores nothing: it checks the limit in the
// store and passes the activity to the host.
RavloResult RavloBridge::setActivity(const QJsonObject &body)
{
    Required fields {body, {}};
    const QString activityId = fields.text(QLatin1String("activityId"));
    const QString title = fields.text(QLatin1String("title"));
    if (fields.error)
        return RavloResult::failure(*fields.error);
    const std::optional<QString> detail = textField(body, QLatin1String("detail"));
    std::optional<double> endsAt = doubleValue(body.value(QLatin1String("endsAt")));
    // Text such as "inf" or "nan" parses as a number but is no point in time; the activity then
    // goes on without an end.
    if (endsAt && !std::isfinite(*endsAt))
        endsAt.reset();
    const std::optional<QString> icon = textField(body, QLatin1String("icon"));
    std::optional<QString> artwork;
    // The first name that holds a text decides. If its address is turned down below, the later
    // names are not tried, and the activity has no artwork.
    for (const char *name : {"artworkUrl", "coverUrl", "artwork"}) {
        artwork = textField(body, QLatin1String(name));
        if (artwork)
            break;
    }
    // The app's own files, or the web when the app may use the network; nothing else.
    if (artwork) {
        const std::optional<QUrl> address
            = ActivityArtwork::address(m_appId, UnicodeText::trimmed(*artwork),
                                       m_permissions.contains(MiniAppPermission::Network));
        // An address that is turned down costs the activity only its picture. The encoded form
        // keeps spaces and other special characters escaped in the text handed to the host.
        artwork = address ? std::optional(address->toString(QUrl::FullyEncoded)) : std::nullopt;
    }
    const std::optional<QString> kindWord = textField(body, QLatin1String("kind"));
    // "media" and "Media" both give media; a missing or unknown word gives a session. This is
    // looser than MiniAppActivity::kindFromWord, which minds case and can give none.
    const MiniAppActivity::Kind kind
        = kindWord && kindWord->compare(QLatin1String("media"), Qt::CaseInsensitive) == 0
        ? MiniAppActivity::Kind::Media
        : MiniAppActivity::Kind::Session;
    const bool playing = boolField(body, QLatin1String("playing")).value_or(false);
    // the island records the activity under its trimmed id
    const QString identity = UnicodeText::trimmed(activityId);
    // Asked before the host is called, so the page learns that it is over the limit. An id that is
    // empty once trimmed is not counted here. The 8 in the message is MaxActivitiesPerApp written
    // out, so both have to change together.
    if (!identity.isEmpty() && !MiniAppActivityStore::shared().admits(m_appId, identity))
        return RavloResult::failure(RavloError::other(
            QStringLiteral("An app may show up to 8 live activities; clear one first")));
    if (RavloHandling *h = host())
        h->ravloSetActivity(m_appId, activityId, title, detail, endsAt, icon, artwork, kind,
                            playing);
    return RavloResult::success();
}

// Not held while the page is off screen, unlike resize: a parked page still gets its play and
// pause.
void RavloBridge::invokeActivityAction(const QString &activityId, MiniAppActivityAction action)
{
    runScript(activityActionScript(activityId, action));
}

// Takes a number or a text that reads as one: 12.5 and " 12.5 " both give 12.5, while "12s",
// "12,5", an empty text and true give none. Infinite values can come through, so a caller that
// needs a finite number checks for it.
std::optional<double> RavloBridge::doubleValue(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

// The compact JSON serves as the JavaScript argument, so quotes and line breaks in the id or value
// are already escaped. Id 7 with a null value gives
// window.__ravloReply({"id":"7","ok":true,"value":null}). On failure `value` holds the error's
// description, so the page has to look at `ok` first.
QString RavloBridge::replyScript(const QString &id, const RavloResult &result)
{
    const QJsonObject reply {
        {QStringLiteral("id"), id},
        {QStringLiteral("ok"), result.ok()},
        {QStringLiteral("value"),
         result.ok() ? result.value : QJsonValue(result.error->description())},
    };
    return QStringLiteral("window.__ravloReply(")
        + QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)) + QLatin1Char(')');
}

// The id comes from the page and stands inside a quoted literal, so it must be escaped; the action
// is one of the fixed words and needs no escaping. The enclosing function keeps both variables out
// of the page's globals, and a page that defines no handler is left alone.
QString RavloBridge::activityActionScript(const QString &activityId, MiniAppActivityAction action)
{
    return QStringLiteral("(function(){\n  var id = '") + escapedForSingleQuotes(activityId)
        + QStringLiteral("';\n  var action = '") + miniAppActivityActionWord(action)
        + QStringLiteral("';\n  if (typeof window.__ravloActivityAction === 'function') {\n"
                         "    window.__ravloActivityAction(action, id);\n  }\n})();");
}
