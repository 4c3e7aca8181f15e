/*
 * Answers gateway requests by method and path, as complete HTTP responses. route() queues a
 * request and asks for a quiet turn; answerPending() then takes the queue oldest first, calls
 * respond() where no shared answer exists and emits answered(), until the 4 ms budget is spent. If
 * requests are left, it asks for another turn. m_pending and m_answersScheduled carry the state
 * between turns, while respond() keeps none.
 */
#include "MiniAppGatewayRoutes.h"

#include "MiniApps/Gateway/MiniAppGatewayRouting.h"
#include "Platform/Time/EventLoopTurn.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// What the island may spend on gateway requests in one turn of the event loop: a quarter of a
// frame, so the turn still draws its frame in time.
constexpr int AnswerBudgetMs = 4;

const QString Get = QStringLiteral("GET");
const QString Post = QStringLiteral("POST");

// The text member `key` of a body that is a JSON object; nothing for any other body.
std::optional<QString> textMember(const QByteArray &body, const QString &key)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // A missing key gives an undefined value, which fails the string test just as a number would.
    // An empty string passes: {"path": ""} reaches the router as empty text.
    const QJsonValue value = document.object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

MiniAppGatewayResponse fromResult(const MiniAppGatewayRouting::Result &result)
{
    if (result.error)
        return MiniAppGatewayResponse::error(400, *result.error);
    return MiniAppGatewayResponse::ok(result.object);
}

} // namespace

MiniAppGatewayRoutes::MiniAppGatewayRoutes(QObject *parent)
    : QObject(parent)
{
}

void MiniAppGatewayRoutes::setRouter(MiniAppGatewayRouting *router)
{
    m_router = router;
    // m_router is a plain pointer and cannot tell when its target dies. The QPointer turns null
    // when the QObject is destroyed, so it is tested before m_router is used.
    m_routerObject = router ? router->object() : nullptr;
}

void MiniAppGatewayRoutes::route(quint64 requestId, const QString &method, const QString &path,
                                 const QByteArray &body)
{
    m_pending.append({requestId, method, path, body});
    scheduleAnswers();
}

void MiniAppGatewayRoutes::scheduleAnswers()
{
    if (m_answersScheduled)
        return;
    m_answersScheduled = true;
    EventLoopTurn::runInQuietTurn(this, [this] { answerPending(); });
}

void MiniAppGatewayRoutes::answerPending()
{
    // Lowered before the loop: with the flag still up, scheduleAnswers() at the end would return
    // at once and the leftover requests would never get a turn.
    m_answersScheduled = false;
    EventLoopTurn::StepBudget budget(AnswerBudgetMs);
    QHash<QString, QByteArray> readsThisTurn; // GET path -> its whole response
    while (!m_pending.isEmpty()) {
        const Pending request = m_pending.takeFirst();
        const bool isRead = request.method == Get;
        // An empty array means there is no shared answer yet. Three queued GETs of /v1/apps ask
        // the router once if they fit in one turn; with a POST after the first, they ask it twice.
        QByteArray response = isRead ? readsThisTurn.value(request.path) : QByteArray();
        if (response.isEmpty()) {
            MiniAppGatewayRouting *router = m_routerObject ? m_router : nullptr;
            response = respond(router, request.method, request.path, request.body).toHttp();
            if (isRead)
                readsThisTurn.insert(request.path, response);
            else
                readsThisTurn.clear(); // the island may have changed
        }
        Q_EMIT answered(request.requestId, response);
        // Checked after answering, so a turn gets through at least one request even when that one
        // alone overruns the budget.
        if (!budget.fitsAnother())
            break;
    }
    if (!m_pending.isEmpty())
        scheduleAnswers();
}

MiniAppGatewayResponse MiniAppGatewayRoutes::respond(MiniAppGatewayRouting *router,
                                                     const QString &method, const QString &path,
                                                     const QByteArray &body)
{
    // Tested before the routes, so even /v1/health answers 503 without a router.
    if (!router)
        return MiniAppGatewayResponse::error(503, NotReadyError);

    if (method == Get && path == QLatin1String("/v1/health"))
        return MiniAppGatewayResponse::ok(
            {{QStringLiteral("ok"), true}, {QStringLiteral("service"), ServiceName}});
    if (method == Get && path == QLatin1String("/v1/spec"))
        return MiniAppGatewayResponse::ok(
            {{QStringLiteral("markdown"), router->gatewaySpecMarkdown()}});
    if (method == Get && path == QLatin1String("/v1/apps"))
        return MiniAppGatewayResponse::ok({{QStringLiteral("apps"), router->gatewayListApps()}});
    if (method == Post && path == QLatin1String("/v1/install/propose")) {
        const auto packagePath = textMember(body, QStringLiteral("path"));
        if (!packagePath)
            return MiniAppGatewayResponse::error(
                400, QStringLiteral("JSON body with string path required"));
        return fromResult(router->gatewayProposeInstall(*packagePath));
    }
    if (method == Post && path == QLatin1String("/v1/apps/open")) {
        const auto id = textMember(body, QStringLiteral("id"));
        if (!id)
            return MiniAppGatewayResponse::error(
                400, QStringLiteral("JSON body with string id required"));
        return fromResult(router->gatewayOpenApp(*id));
    }
    // Paths are compared whole, so /v1/apps/ ends here, and so does a known path with the wrong
    // method, such as POST /v1/health.
    return MiniAppGatewayResponse::error(404, QStringLiteral("not found"));
}
