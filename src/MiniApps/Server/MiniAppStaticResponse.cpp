#include "MiniAppStaticResponse.h"

#include "MiniApps/Server/MiniAppStaticRequest.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

QByteArray serveFile(const QStringList &pieces, const QString &rootPath)
{
    const QString root = QFileInfo(rootPath).canonicalFilePath();
    if (root.isEmpty())
        return MiniAppStaticResponse::error(404);
    const QFileInfo appFolder(rootPath + QLatin1Char('/') + pieces.first());
    const QString appPath = appFolder.canonicalFilePath();
    if (appPath.isEmpty() || !appFolder.isDir())
        return MiniAppStaticResponse::error(404);
    if (!isInside(appPath, root))
        return MiniAppStaticResponse::error(403);

    const QFileInfo file(rootPath + QLatin1Char('/') + pieces.join(QLatin1Char('/')));
    const QString filePath = file.canonicalFilePath();
    if (filePath.isEmpty())
        return MiniAppStaticResponse::error(404);
    if (filePath != appPath && !isInside(filePath, appPath))
        return MiniAppStaticResponse::error(403);
    if (!file.isFile())
        return MiniAppStaticResponse::error(404);
    QFile reader(filePath);
    if (!reader.open(QIODevice::ReadOnly))
        return MiniAppStaticResponse::error(404);
    const QByteArray body = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return MiniAppStaticResponse::error(404);
    return MiniAppStaticResponse::http(200, body, MiniAppStaticResponse::mimeType(file.suffix()));
}

} // namespace

std::optional<QByteArray> MiniAppStaticResponse::forReceived(QByteArrayView received,
                                                             const QString &rootPath)
{
    const MiniAppStaticRequest request = MiniAppStaticRequest::parse(received);
    switch (request.outcome) {
    case MiniAppStaticRequest::Outcome::Incomplete:
        return std::nullopt;
    case MiniAppStaticRequest::Outcome::Refused:
        return error(request.status);
    case MiniAppStaticRequest::Outcome::File:
        break;
    }
    return serveFile(request.pieces, rootPath);
}

QByteArray MiniAppStaticResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Error";
    }
}

QByteArray MiniAppStaticResponse::error(int status)
{
    return http(status, reasonPhrase(status), QStringLiteral("text/plain"));
}

QByteArray MiniAppStaticResponse::http(int status, const QByteArray &body, const QString &type)
{
    QByteArray out;
    out.reserve(body.size() + 200);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + type.toUtf8() + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    out += "Cache-Control: no-cache\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    out += "\r\n";
    out += body;
    return out;
}

QString MiniAppStaticResponse::mimeType(const QString &extension)
{
    static const QHash<QString, QString> types {
        {QStringLiteral("html"), QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral("htm"), QStringLiteral("text/html; charset=utf-8")},
        {QStringLiteral("css"), QStringLiteral("text/css; charset=utf-8")},
        {QStringLiteral("js"), QStringLiteral("text/javascript; charset=utf-8")},
        {QStringLiteral("json"), QStringLiteral("application/json; charset=utf-8")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("woff2"), QStringLiteral("font/woff2")},
    };
    return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}
