#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class QObject;

// The island as the desktop-assistant gateway sees it: the four things the gateway asks of it.
// Every call is made on the main thread and must return without waiting on anything; the gateway
// holds the implementation weakly (QPointer on `object()`) and answers 503 once it is gone.
class MiniAppGatewayRouting
{
public:
    // What a route that may fail returns: the object to answer with, or the error text the
    // gateway answers with status 400.
    struct Result
    {
        QJsonObject object;
        std::optional<QString> error;

        static Result ok(const QJsonObject &object) { return {object, std::nullopt}; }
        static Result failed(const QString &error) { return {{}, error}; }
    };

    virtual ~MiniAppGatewayRouting() = default;

    // One object per installed app, in the apps list's order: "id", "name", "version" and
    // "permissions" (the manifest's permission words in manifest order).
    virtual QJsonArray gatewayListApps() = 0;
    // Stages the package folder at `packagePath` as a pending install that the user confirms in
    // the island; nothing is installed here.
    virtual Result gatewayProposeInstall(const QString &packagePath) = 0;
    // Opens the installed app of exactly this id in the island.
    virtual Result gatewayOpenApp(const QString &id) = 0;
    // The authoring documents handed to the desktop assistant, as markdown.
    virtual QString gatewaySpecMarkdown() = 0;

    // The QObject behind this interface, so that the gateway can hold it in a QPointer.
    virtual QObject *object() = 0;
};
