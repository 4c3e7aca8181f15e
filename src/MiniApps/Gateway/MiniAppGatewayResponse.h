#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// One answer of the gateway: a status and a JSON object, written as a whole HTTP/1.1 response
// after which the connection closes.
struct MiniAppGatewayResponse
{
    int status = 500;
    QJsonObject body;

    static MiniAppGatewayResponse ok(const QJsonObject &body) { return {200, body}; }
    // {"error": text} with the status.
    static MiniAppGatewayResponse error(int status, const QString &text);

    // Status line, content type, length and "Connection: close", an empty line, then the body
    // as compact JSON.
    QByteArray toHttp() const;

    // "OK", "Bad Request", "Unauthorized", "Not Found", "Service Unavailable", else "Error".
    static QByteArray reasonPhrase(int status);

    friend bool operator==(const MiniAppGatewayResponse &, const MiniAppGatewayResponse &)
        = default;
};
