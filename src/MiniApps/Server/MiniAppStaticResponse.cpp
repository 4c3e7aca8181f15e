/*
 * Maps the received bytes to the answer to send: the request is parsed, then its host is checked,
 * then the file is looked up, and the first step that fails decides the status. Files are judged
 * by their canonical paths, so a link counts as the place it leads to. An error carries its whole
 * body in the answer's bytes, while a file's answer holds the head, the path and the size.
 */
#include "MiniAppStaticResponse.h"

#include "MiniApps/MiniAppOrigin.h"
#include "MiniApps/Server/MiniAppStaticRequest.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    // The added slash keeps "/apps/notes2" from counting as inside "/apps/notes". The folder
    // itself is not inside either.
    return path.startsWith(folder + QLatin1Char('/'));
}

using Answer = MiniAppStaticResponse::Answer;

Answer errorAnswer(int status)
{
    return {MiniAppStaticResponse::error(status), {}, 0};
}

Answer serveFile(const QStringList &pieces, const QString &rootPath)
{
    // canonicalFilePath() is empty when nothing exists at the path, which is how a missing root,
    // app or file becomes a 404 in this function.
    const QString root = QFileInfo(rootPath).canonicalFilePath();
    if (root.isEmpty())
        return errorAnswer(404);
    const QFileInfo appFolder(rootPath + QLatin1Char('/') + pieces.first());
    const QString appPath = appFolder.canonicalFilePath();
    if (appPath.isEmpty() || !appFolder.isDir())
        return errorAnswer(404);
    // An app folder that is a link leading out of the root ends here.
    if (!isInside(appPath, root))
        return errorAnswer(403);

    const QFileInfo file(rootPath + QLatin1Char('/') + pieces.join(QLatin1Char('/')));
    const QString filePath = file.canonicalFilePath();
    if (filePath.isEmpty())
        return errorAnswer(404);
    // A path that resolves to the app folder itself passes this check and gets 404 from the next
    // one, because it is not a file.
    if (filePath != appPath && !isInside(filePath, appPath))
        return errorAnswer(403);
    if (!file.isFile() || !file.isReadable())
        return errorAnswer(404);
    // The body is read as the client takes it, never held whole in memory.
    const qint64 size = file.size();
    return {MiniAppStaticResponse::head(200, size, MiniAppStaticResponse::mimeType(file.suffix())),
            filePath, size};
}

} // namespace

std::optional<Answer> MiniAppStaticResponse::forReceived(QByteArrayView received,
                                                         const QString &rootPath)
{
    const MiniAppStaticRequest request = MiniAppStaticRequest::parse(received);
    switch (request.outcome) {
    case MiniAppStaticRequest::Outcome::Incomplete:
        return std::nullopt;
    case MiniAppStaticRequest::Outcome::Refused:
        return errorAnswer(request.status);
    case MiniAppStaticRequest::Outcome::File:
        break;
    }
    // Compared before the disk is touched, so a wrong host gets 403 whether or not the app or the
    // file exists.
    if (MiniAppOrigin::hostOfHeader(request.host) != MiniAppOrigin::hostFor(request.pieces.first()))
        return errorAnswer(403);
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
    // The reason phrase doubles as the body: 404 sends "Not Found" with a length of 9.
    return http(status, reasonPhrase(status), QStringLiteral("text/plain"));
}

QByteArray MiniAppStaticResponse::http(int status, const QByteArray &body, const QString &type)
{
    return head(status, body.size(), type) + body;
}

QByteArray MiniAppStaticResponse::head(int status, qint64 length, const QString &type)
{
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + type.toUtf8() + "\r\n";
    // Counts bytes, not characters. The client uses it to tell where the body ends, so it has to
    // match what is sent after the head.
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "Connection: close\r\n";
    out += "Cache-Control: no-cache\r\n";
    out += "\r\n";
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
    // "PNG" finds the "png" entry, and an extension outside the table, or none, falls back to the
    // generic binary type.
    return types.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}
