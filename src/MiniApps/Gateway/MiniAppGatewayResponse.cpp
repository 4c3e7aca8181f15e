/*
 * Builds a complete HTTP response, head and JSON body, as one block of bytes ready to be written
 * to a socket.
 */
#include "MiniAppGatewayResponse.h"

#include <QJsonDocument>

MiniAppGatewayResponse MiniAppGatewayResponse::error(int status, const QString &text)
{
    return {status, QJsonObject {{QStringLiteral("error"), text}}};
}

QByteArray MiniAppGatewayResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 503:
        return "Service Unavailable";
    // Also covers 500, so the status line has a phrase for whatever number is given.
    default:
        return "Error";
    }
}

QByteArray MiniAppGatewayResponse::toHttp() const
{
    // Serialised before the head, because Content-Length must state the size of the encoded bytes,
    // not of the characters.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QByteArray out;
    out.reserve(json.size() + 128);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: application/json; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(json.size()) + "\r\n";
    out += "Connection: close\r\n";
    out += "\r\n";
    out += json;
    return out;
}
