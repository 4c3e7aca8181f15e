#include "MiniAppGatewayRoutes.h"

#include "MiniApps/Gateway/MiniAppGatewayRouting.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString Get = QStringLiteral("GET");
const QString Post = QStringLiteral("POST");

// The text member `key` of a body that is a JSON object; nothing for any other body.
std::optional<QString> textMember(const QByteArray &body, const QString &key)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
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
    m_routerObject = router ? router->object() : nullptr;
}

void MiniAppGatewayRoutes::route(quint64 requestId, const QString &method, const QString &path,
                                 const QByteArray &body)
{
    MiniAppGatewayRouting *router = m_routerObject ? m_router : nullptr;
    Q_EMIT answered(requestId, respond(router, method, path, body).toHttp());
}

MiniAppGatewayResponse MiniAppGatewayRoutes::respond(MiniAppGatewayRouting *router,
                                                     const QString &method, const QString &path,
                                                     const QByteArray &body)
{
    if (!router)
        return MiniAppGatewayResponse::error(503, QStringLiteral("Brimlet UI not ready"));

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
            return MiniAppGatewayResponse::error(400,
                                                 QStringLiteral("JSON body with string id required"));
        return fromResult(router->gatewayOpenApp(*id));
    }
    return MiniAppGatewayResponse::error(404, QStringLiteral("not found"));
}
